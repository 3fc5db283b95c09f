#pragma once

#include <QString>

namespace kv {

// The number of characters a text column of the program's schema holds, so
// that a box never takes more than its column can store; 0 for a column that
// is not text or not in the schema.
int ColumnWidth(const QString& table, const QString& column);

} // namespace kv
