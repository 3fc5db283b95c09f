#pragma once

#include <QString>
#include <optional>

class QCommandLineParser;

namespace kv {

// Exit status of a command line a tool cannot take.
constexpr int ExitToolUsage = 2;

// Adds --help and --version to the parser and reads the application's
// arguments. Returns the status to end with when the tool should stop here:
// 0 after the help (with the notes appended) or the version on standard
// output, ExitToolUsage after an unknown option or a loose argument, with the
// reason and the help on standard error. Nothing when the tool goes on.
std::optional<int> ParseToolCommandLine(QCommandLineParser& parser, const QString& notes);

} // namespace kv
