#pragma once

#include <QString>

namespace kv {

// What an empty password field reads as, and what is stored for "no password".
// Stored as this literal marker: it says only that no password is set.
inline const QString NoPassword = QStringLiteral("NIL");

// The longest password the entry fields and the command line take.
inline constexpr int MaxPasswordLength = 64;

// The stored form of a password: a salted Argon2id hash, or the marker for
// "no password". Throws kv::Error when the hash cannot be made.
QString HashPassword(const QString& password);

// Whether typed is the password whose stored form is stored. Hashes compare
// in constant time; an unrecognised stored form never matches.
bool PasswordMatches(const QString& stored, const QString& typed);

// The stored form that stands for "no password".
bool IsNoPassword(const QString& stored);

} // namespace kv
