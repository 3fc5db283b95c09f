#pragma once

#include "serial_types.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <memory>

namespace kv {

// The progress record of one overlapped transfer. The completion flag plays
// the part of the platform's manual-reset event: set while nothing runs.
struct TOverlapped
{
    bool Completed = true;
    bool Aborted = false;
    char* Target = nullptr; // where a read puts its bytes
    qint64 Requested = 0;
    qint64 Transferred = 0;
    qint64 WriteEnd = 0;     // the port's running output total once this write is out
    QDeadlineTimer Deadline; // forever when the total time-out is unlimited
    int ReadInterval = -1;   // ms between bytes; -1 return at once, 0 unused
    QElapsedTimer SinceLastByte;
};

// One overlapped request; made by CreateAsyncRequest.
struct TAsync
{
    TOverlapped Overlapped;
    TOperationKind Kind = TOperationKind::okWrite;
    TSerialPort* Port = nullptr; // the port it runs on while pending
};

using PAsync = std::unique_ptr<TAsync>;

// A zeroed request whose completion is set.
PAsync CreateAsyncRequest();
// Withdraws the request from its port if it still runs, frees it and clears the pointer.
void FreeAsyncRequest(PAsync& asyncPtr);

} // namespace kv
