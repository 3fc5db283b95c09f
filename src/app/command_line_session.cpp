/*
 * Loads the stored settings into the shared Settings, then connects a new database with the
 * connection options built from the arguments; when the set-up fails the database is dropped and
 * null is returned.
 */
#include "command_line_session.h"

#include "config/settings.h"
#include "config/settings_store.h"
#include "db/database.h"
#include "db/database_setup.h"
#include "setup/interactive_connect.h"
#include "ui/presenter.h"

namespace kv {

std::unique_ptr<Database> OpenCommandLineSession(const QStringList& arguments)
{
    std::unique_ptr<SettingsStore> store = OpenSettingsStore();
    Settings = LoadSettings(*store).settings;
    auto database = std::make_unique<Database>();
    if (!SetupDatabases(*database, PresenterConnectOptions(arguments))) {
        return nullptr;
    }
    return database;
}

} // namespace kv
