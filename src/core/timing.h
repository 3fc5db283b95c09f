#pragma once

#include <QDateTime>
#include <cstdint>
#include <functional>

namespace kv {

// Blocks for ms milliseconds, timed on a monotonic clock so a wait across
// midnight or a clock change lasts as long as asked. With pump set, pending
// window events are delivered while waiting.
void WaitMilliseconds(std::uint16_t ms, bool pump);

// The program's idea of "now". Tests replace it to pin dates and times.
class Clock
{
public:
    using Source = std::function<QDateTime()>;
    static QDateTime now();
    static void setSource(Source source); // an empty source restores the system clock
};

} // namespace kv
