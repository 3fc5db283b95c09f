#pragma once

class QWidget;

namespace kv {

class Database;

// The operator's backup: asks for a file name in the folder to back up to,
// stores it under "BackupDataPath" and writes every table with the hourglass
// and a progress window. False when the dialog was cancelled.
bool BackupTables(Database& database, QWidget* owner, char separator = 11);

// The operator's restore: asks to go on, lets the operator pick the file and
// restores it with the hourglass and a progress window; says what was done,
// or why nothing was.
void RestoreTable(Database& database, QWidget* owner);

} // namespace kv
