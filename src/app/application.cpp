/*
 * Keeps the program running when an event handler throws: notify catches the exception and shows
 * its text, or a fixed message for anything else.
 */
#include "application.h"

#include "core/errors.h"
#include "ui/presenter.h"

namespace kv {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowDefaultError(error);
    } catch (...) {
        ShowMessageBox(QStringLiteral("Unknown error"));
    }
    // Reached only after a catch; false tells Qt the event was not handled.
    return false;
}

void ShowDefaultError(const std::exception& error)
{
    ShowMessageBox(ExceptionText(error));
}

} // namespace kv
