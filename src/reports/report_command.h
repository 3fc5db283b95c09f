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
//            [--client NAME] [--product NAME] [--summary] --csv FILE | --pdf FILE
// Writes the report to the files and returns the process exit code: 0 when
// every file was written, non-zero otherwise, with the reason on standard error.
int RunReportCommand(int argc, char** argv, const CommandLineSessionOpener& openSession);

// The same, for an application that already runs (tests).
int RunReportCommand(const QStringList& arguments, const CommandLineSessionOpener& openSession);

} // namespace kv
