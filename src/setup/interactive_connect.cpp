/*
 * Builds the ConnectOptions for connecting to the database. Advice goes to the current presenter's
 * error display and messages go to a message box. The interactive variant also adds a callback
 * that opens the database settings window modally and waits until it closes.
 */
#include "interactive_connect.h"

#include "database_settings_window.h"
#include "ui/presenter.h"

#include <QCoreApplication>

namespace kv {

ConnectOptions PresenterConnectOptions(const QStringList& arguments)
{
    ConnectOptions options;
    options.arguments = arguments;
    options.showError = [](const QString& advice) { CurrentPresenter().showError(advice); };
    options.showMessage = [](const QString& message) { ShowMessageBox(message); };
    return options;
}

ConnectOptions InteractiveConnectOptions(QWidget* owner)
{
    ConnectOptions options = PresenterConnectOptions(QCoreApplication::arguments());
    options.showConnectionWindow = [owner] {
        TfmSQLDatabaseSettings window(owner);
        window.exec();
    };
    return options;
}

} // namespace kv
