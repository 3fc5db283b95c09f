#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <unistd.h>

namespace kvtest {

// Processes events until done() holds or the time is up.
inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.hasExpired(milliseconds)) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ::usleep(2000);
    }
    return true;
}

} // namespace kvtest
