#pragma once

#include <QStringList>
#include <functional>
#include <memory>

namespace kv {

class Database;

using HeadOfficeSessionOpener = std::function<std::unique_ptr<Database>(const QStringList&)>;

// Whether the arguments ask for one of the site and head-office commands:
//   --site-publish
//   --hq-add-site NAME --conninfo "..."
//   --hq-sites
//   --hq-remove-site NAME
bool IsHeadOfficeCommand(const QStringList& arguments);

// Runs the command (arguments[0] is the program; a server for the run may
// follow as "IP<address>"), connecting through openSession. Writes what it
// did to standard output, problems to standard error; 0 when done, 1 when it
// failed, 2 for arguments it does not take.
int RunHeadOfficeCommand(const QStringList& arguments, const HeadOfficeSessionOpener& openSession);

} // namespace kv
