#pragma once

#include "connect_database.h"

namespace kv {

class Database;

// The database the program keeps its tables in.
inline const QString ProgramDatabaseName = QStringLiteral("Kelvamoran");

// Connects and makes sure the database "Kelvamoran" and its tables are in
// place: when Tickets cannot be read, creates the database (unless it exists),
// connects to it and creates the tables it lacks, the hotkey rows with a new
// Hotkeys table and the search indexes, then stores "SQLDatabaseName" =
// "Kelvamoran". A database already in place only gets the indexes it lacks.
// False when no connection could be made (the program must end); errors of
// the creation are thrown.
bool SetupDatabases(Database& database, const ConnectOptions& options);

} // namespace kv
