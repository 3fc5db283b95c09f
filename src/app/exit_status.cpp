/*
 * Picks the status at the end of a run: a database that is not open outranks missing tables, and
 * both outrank success.
 */
#include "exit_status.h"

#include "db/database.h"

namespace kv {

int ExitStatusAtEnd(const Database& database, bool tablesReady)
{
    if (!database.isOpen()) {
        return ExitWithoutDatabase;
    }
    return tablesReady ? 0 : ExitWithoutTables;
}

} // namespace kv
