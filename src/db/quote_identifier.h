#pragma once

#include <QString>

namespace kv {

// A table or column name as an SQL identifier: wrapped in double quotes, each
// embedded double quote doubled. Every name placed in a statement goes through here.
QString QuoteIdentifier(const QString& name);

} // namespace kv
