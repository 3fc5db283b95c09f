#pragma once

#include <QString>
#include <optional>

namespace kv {

// Where the password of a kind ("Supervisor", "User", "AQIS") is kept: the
// value named after the kind followed by "Password" in the settings store.

// The stored form, or nothing when no value is stored.
std::optional<QString> StoredPassword(const QString& kind);

// Stores the hashed password (the marker for NoPassword). False when the
// store could not be written; then *failure, when given, says why.
bool StorePassword(const QString& kind, const QString& password, QString* failure = nullptr);

} // namespace kv
