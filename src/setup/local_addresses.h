#pragma once

#include <QStringList>

namespace kv {

// The machine's IPv4 addresses in dotted decimal form, at most 11, from a
// lookup of its own host name; empty when the name does not resolve.
QStringList LocalAddresses();

} // namespace kv
