#pragma once

#include "serial_types.h"

#include <QString>
#include <QtGlobal>

// The few line operations Qt SerialPort lacks, on the device's native handle
// (a file descriptor on Unix, a HANDLE on Windows). Each returns 0 on success,
// else the platform's error number.
namespace kv::native {

using Handle = qintptr;

int LastError();
// The error a call on a closed (invalid) handle gives.
int InvalidHandleError();
// The error of a bad argument.
int InvalidArgumentError();

// Settings Qt SerialPort has no setter for; applied after Qt's own.
struct LineExtras
{
    bool outCtsFlow = false;
    bool outDsrFlow = false;
    TDTRFlowControl controlDtr = TDTRFlowControl::dtrDisable;
    TRTSFlowControl controlRts = TRTSFlowControl::rtsDisable;
    bool xonXoffOut = false;
    bool xonXoffIn = false;
    bool dsrSensitivity = false;
    bool txContinueOnXoff = false;
    char xonChar = 17;
    char xoffChar = 19;
    int xonLimit = 256;
    int xoffLimit = 256;
    bool parityCheck = false;
    bool parityReplace = false;
    char replaceChar = 0;
    bool discardNull = false;
    char eventChar = 0;
};

int ApplyExtras(Handle handle, const LineExtras& extras);
int InputQueue(Handle handle, int& count);
int OutputQueue(Handle handle, int& count);
int ModemLines(Handle handle, TModemSignals& status);
int SetDtr(Handle handle, bool on);
int SetRts(Handle handle, bool on);
int SetBreak(Handle handle, bool on);
// true: as if XON had been received; false: as if XOFF had.
int SetXonXoff(Handle handle, bool on);
int TransmitChar(Handle handle, char ch);
int SetQueueSizes(Handle handle, int input, int output);
// Drops what the driver holds in both directions.
int Purge(Handle handle);

// Line-status errors the device counted since the last call (Unix keeps the
// previous counters in `memory`), or, on Windows, the pending ones.
struct ErrorMemory
{
    bool valid = false;
    int frame = 0, parity = 0, overrun = 0, brk = 0, bufOverrun = 0;
};
int TakeLineErrors(Handle handle, ErrorMemory& memory, TComErrors& errors);

// The hold-state byte (bits 0..6 as the port's StateFlags documents).
int HoldState(Handle handle, const LineExtras& extras, quint8& flags);

// The error number of opening a device, for a failure Qt did not explain.
int ProbeOpen(const QString& device);

} // namespace kv::native
