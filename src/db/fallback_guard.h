#pragma once

#include "database.h"

#include <optional>

namespace kv {

// How a fallback password may be tried on a server without it ever crossing
// the network in clear text. The server is asked first, without a password:
// one that accepts SSL gets the attempt over SSL only (libpq's "prefer" would
// quietly go on without it); one that refuses SSL gets it over a plain
// connection only when it asks for a proof of the password (SCRAM, MD5) or
// for none. Nothing when the server wants the password itself in clear text
// or does not answer. A site's "require" (or verify) mode is kept as it is:
// libpq then never sends anything without SSL.
std::optional<ConnectionParameters> GuardedFallback(const ConnectionParameters& attempt);

} // namespace kv
