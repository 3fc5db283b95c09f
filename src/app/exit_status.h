#pragma once

namespace kv {

class Database;

// Exit statuses, so that scripts and service managers can tell a start that
// failed from a normal end.
constexpr int ExitNoConnection = 2;    // nothing connected; the program ended at start
constexpr int ExitWithoutDatabase = 3; // the program ran and ended without a database
constexpr int ExitWithoutTables = 4;   // connected, but its tables could not be made or read

// The status of a run whose message loop ended normally; tablesReady tells
// whether the start-up found or created the program's tables.
int ExitStatusAtEnd(const Database& database, bool tablesReady);

} // namespace kv
