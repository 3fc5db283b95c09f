#include "exit_status.h"

#include "db/database.h"

namespace kv {

int ExitStatusAtEnd(const Database& database)
{
    return database.isOpen() ? 0 : ExitWithoutDatabase;
}

} // namespace kv
