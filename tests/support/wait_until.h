#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <unistd.h>

namespace kvtest {

// Processes events until done() holds or the time is up; done() is asked
// again every pollMilliseconds. The time is an upper bound for a condition
// that should come true, never a pause: nothing waits once done() holds.
inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 3000,
                      int pollMilliseconds = 2)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.hasExpired(milliseconds)) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ::usleep(static_cast<useconds_t>(pollMilliseconds) * 1000);
    }
    return true;
}

// Delivers what is already queued (posted events, timers due now), and what
// that queues in turn, so that whatever the last action set off has run.
inline void processPendingEvents(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace kvtest
