#pragma once

#include "db/database.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace kv {

// Opens the database the way a normal start would, without windows; null when it cannot.
using CommandLineSessionOpener = std::function<std::unique_ptr<Database>(const QStringList&)>;

// True when the arguments ask for a report without windows (--report).
bool IsReportCommand(int argc, char** argv);

// kelvamoran --report goods|client|truck|item --from YYYY-MM-DD --to YYYY-MM-DD
//            [--client NAME [--product NAME]] [--summary] [--csv FILE] [--pdf FILE]
//            [--site NAME|all] [IP<address>]
// Writes the report to the files and returns the process exit code: 0 when
// every file was written; 2, with the usage, for arguments the command cannot
// honour (an option of another report, a loose argument, the dates the wrong
// way round, a client or product that does not exist, one file for both
// outputs); 1 when a file, the database or the report failed. The reason goes
// to standard error.
int RunReportCommand(int argc, char** argv, const CommandLineSessionOpener& openSession);

// The same, for an application that already runs (tests).
int RunReportCommand(const QStringList& arguments, const CommandLineSessionOpener& openSession);

} // namespace kv
