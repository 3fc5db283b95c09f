/*
 * Arms crash-test kill points from the KELVAMORAN_FAULT environment variable. FromEnvironment
 * splits it into point name, hit count and optional delay, and FaultPoint reads that once into a
 * static. Each later call compares its name with the armed point and counts the matching passes. A
 * malformed variable leaves the point empty, so every call then returns at once.
 */
#include "fault_point.h"

#include <QByteArray>
#include <QList>
#include <atomic>
#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace kv {

namespace {

struct Armed
{
    QByteArray point; // empty: no fault wanted
    int hit = 0;
    int delayMicroseconds = 0;
};

// Any bad part returns with point still empty, since point is set last, after hit and delay pass
// their checks: "save:0" or "save:2:x" arm nothing.
Armed FromEnvironment()
{
    const QList<QByteArray> parts = qgetenv("KELVAMORAN_FAULT").split(':');
    Armed armed;
    if (parts.size() < 2) {
        return armed;
    }
    bool ok = false;
    armed.hit = parts.at(1).toInt(&ok);
    if (!ok || armed.hit < 1) {
        return armed;
    }
    if (parts.size() > 2) {
        armed.delayMicroseconds = parts.at(2).toInt(&ok);
        if (!ok || armed.delayMicroseconds < 0) {
            return armed;
        }
    }
    armed.point = parts.at(0);
    return armed;
}

[[noreturn]] void KillNow()
{
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), 9);
#else
    ::kill(::getpid(), SIGKILL);
#endif
    // The kill request may not have taken effect when the call returns; the endless wait keeps the
    // caller from running on, as [[noreturn]] requires.
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

} // namespace

void FaultPoint(const char* name)
{
    static const Armed armed = FromEnvironment();
    if (armed.point.isEmpty() || armed.point != name) {
        return;
    }
    // Shared by all threads, but only passes of the armed point reach it: with hit 3, the third
    // such pass kills.
    static std::atomic<int> passes{0};
    if (++passes != armed.hit) {
        return;
    }
    if (armed.delayMicroseconds == 0) {
        KillNow();
    }
    // The kill lands somewhere in the work that follows the point.
    std::thread([delay = armed.delayMicroseconds] {
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        KillNow();
    }).detach();
}

} // namespace kv
