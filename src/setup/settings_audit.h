#pragma once

#include "config/settings_change_log.h"

#include <vector>

namespace kv {

class Database;

// Records the settings a "Done" changed as one audit event, each name with its
// old and new value. Nothing when none changed or no database is connected; a
// failure is told to the operator (the settings stay saved).
void RecordSettingsSaved(Database& database, const std::vector<SettingChange>& changes);

} // namespace kv
