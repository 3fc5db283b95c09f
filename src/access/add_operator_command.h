#pragma once

#include <QString>

namespace kv {

class Database;

inline const QString AddOperatorOption = QStringLiteral("--add-operator");

// Asks for the new operator's password (twice, without echo, when input is a
// terminal; once, from a line of input, when it is not) and adds the
// operator. Says on output what was done. Returns the exit status.
int AddOperatorFromTerminal(Database& database, const QString& name, const QString& level,
                            int input, int output);

} // namespace kv
