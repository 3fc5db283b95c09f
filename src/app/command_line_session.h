#pragma once

#include <QStringList>
#include <memory>

namespace kv {

class Database;

// For the commands that run without a window (scheduled backups, reports):
// loads the settings and connects the way a normal start does. The caller
// installs the console platform first, so every message goes to standard
// error and no question is left waiting. Null when no connection could be made.
std::unique_ptr<Database> OpenCommandLineSession(const QStringList& arguments);

} // namespace kv
