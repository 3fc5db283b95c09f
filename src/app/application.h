#pragma once

#include <QApplication>

namespace kv {

// The application object. An exception that escapes an event handler is shown
// to the operator in the message window and the program goes on.
class Application final : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an escaped exception's text; used by notify() and by tests.
void ShowDefaultError(const std::exception& error);

} // namespace kv
