#include "timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace kv {

void WaitMilliseconds(std::uint16_t ms, bool pump)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (pump) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
}

namespace {
Clock::Source& clockSource()
{
    static Clock::Source source;
    return source;
}
} // namespace

QDateTime Clock::now()
{
    const auto& source = clockSource();
    return source ? source() : QDateTime::currentDateTime();
}

void Clock::setSource(Source source)
{
    clockSource() = std::move(source);
}

} // namespace kv
