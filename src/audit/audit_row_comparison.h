#pragma once

#include <QString>
#include <vector>

namespace kv {

// One field of an event's row, as it was before and after.
struct AuditFieldComparison
{
    QString field;
    QString before;
    QString after;
    // The value differs between two rows; a row added or removed marks nothing.
    bool changed = false;
};

// The fields of both JSON objects (either may be empty text), by name, each
// with its value before and after. Text values are shown as they are, null as
// nothing, anything else as compact JSON.
std::vector<AuditFieldComparison> CompareAuditRows(const QString& beforeJson,
                                                   const QString& afterJson);

} // namespace kv
