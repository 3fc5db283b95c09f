#pragma once

#include <QCoreApplication>

namespace kv {

// The monitor's application: an exception that escapes the poll is printed on
// standard error, as the program's default error display would show it, and
// the monitor goes on.
class MonitorApplication final : public QCoreApplication
{
    Q_OBJECT
public:
    MonitorApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // Whether an error escaped the poll (the port failed while watched).
    bool failed() const { return m_failed; }

private:
    bool m_failed = false;
};

} // namespace kv
