#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// The audit trail from the command line, for a site's daily check:
//   kelvamoran --verify-audit [--head H]   checks every event's hash, and that
//                                          H, written down earlier, is still there
//   kelvamoran --audit-head                prints the last event's hash
// They connect as a normal start does and open no window.
int RunAuditCommand(int& argc, char** argv);

// Why these arguments are not an audit command; empty when they are.
QString AuditArgumentsProblem(const QStringList& arguments);

constexpr int ExitAuditBroken = 1;

} // namespace kv
