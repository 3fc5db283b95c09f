#include "timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <thread>

namespace kv {

void WaitMilliseconds(std::uint16_t ms, bool pump)
{
    QElapsedTimer timer;
    timer.start();
    // Sleeps in short steps rather than spinning: the caller blocks just the same,
    // without keeping a core busy during the serial read and set-up pauses.
    for (qint64 left = ms; left > 0; left = ms - timer.elapsed()) {
        if (pump) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min<qint64>(left, pump ? 1 : 5)));
    }
}

namespace {
const Clock*& installedClock()
{
    static const Clock* clock = nullptr;
    return clock;
}
} // namespace

QDateTime Clock::now()
{
    const Clock* clock = installedClock();
    return clock != nullptr ? clock->currentDateTime() : QDateTime::currentDateTime();
}

void InstallClock(const Clock* clock)
{
    installedClock() = clock;
}

} // namespace kv
