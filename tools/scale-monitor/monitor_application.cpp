/*
 * Wraps event delivery so that a std::exception thrown while an event is handled is printed on
 * standard error and recorded in m_failed for the exit status. The event is reported as unhandled
 * and the loop goes on.
 */
#include "monitor_application.h"

#include "core/errors.h"

#include <cstdio>

namespace kv {

MonitorApplication::MonitorApplication(int& argc, char** argv) : QCoreApplication(argc, argv) {}

bool MonitorApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QCoreApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Error: %s\n", ExceptionText(error).toLocal8Bit().constData());
        std::fflush(stderr);
        m_failed = true;
        return false;
    }
}

} // namespace kv
