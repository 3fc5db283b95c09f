#pragma once

#include <QDateTime>
#include <cstdint>

namespace kv {

// Blocks for ms milliseconds, timed on a monotonic clock so a wait across
// midnight or a clock change lasts as long as asked. With pump set, pending
// window events are delivered while waiting.
void WaitMilliseconds(std::uint16_t ms, bool pump);

// The program's idea of "now": the clock part of the installed platform, so
// tests pin dates and times by installing theirs.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime currentDateTime() const = 0;

    // The installed clock's time; the system's while none is installed.
    static QDateTime now();
};

// The clock Clock::now() reads from here on; nullptr for the system clock.
// Only the platform's installation calls it, so one object answers for "now".
void InstallClock(const Clock* clock);

} // namespace kv
