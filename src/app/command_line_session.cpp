#include "command_line_session.h"

#include "config/settings.h"
#include "config/settings_store.h"
#include "db/database.h"
#include "db/database_setup.h"

namespace kv {

std::unique_ptr<Database> OpenCommandLineSession(const QStringList& arguments)
{
    std::unique_ptr<SettingsStore> store = OpenSettingsStore();
    Settings = LoadSettings(*store).settings;
    auto database = std::make_unique<Database>();
    ConnectOptions options;
    options.arguments = arguments;
    if (!SetupDatabases(*database, nullptr, options)) {
        return nullptr;
    }
    return database;
}

} // namespace kv
