/*
 * Builds the stock actions: the database connection window and the scale diagnostics window, each
 * run modally, while the hotkey and restore actions stay empty.
 */
#include "settings_window_actions.h"

#include "database_settings_window.h"
#include "scale/scale_diagnostics_window.h"
#include "ui/presenter.h"

namespace kv {

SettingsWindowActions DefaultSettingsWindowActions()
{
    SettingsWindowActions actions;
    actions.sqlDatabaseSettings = [](QWidget* parent) {
        TfmSQLDatabaseSettings window(parent);
        window.exec();
    };
    actions.scaleTest = [](QWidget*) {
        // A null diagnostics window gets a message box instead of a dialog.
        if (TfmUDF* diagnostics = ScaleDiagnosticsWindow()) {
            diagnostics->exec();
        } else {
            ShowMessageBox(QStringLiteral("The scale diagnostics window is not running."));
        }
    };
    return actions;
}

} // namespace kv
