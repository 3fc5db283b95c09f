#pragma once

#include <optional>

namespace kv {

// Unattended backups and restores, for a scheduler:
//   kelvamoran --backup FOLDER   every table into FOLDER/<table>.bak
//   kelvamoran --restore FILE    one table from FILE, in one transaction
// They use the settings and connection of a normal start, open no window,
// print what they did and end non-zero on any failure. Nothing when the
// arguments ask for neither, so the normal start goes on.
std::optional<int> RunBackupCommand(int& argc, char** argv);

// The status of a backup or restore that was done but had to change values
// the file format or the database cannot carry; each change is listed.
constexpr int ExitValuesChanged = 4;

} // namespace kv
