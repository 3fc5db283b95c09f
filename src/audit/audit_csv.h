#pragma once

#include <QByteArray>

namespace kv {

struct AuditEventRow;

// The audit trail as CSV: UTF-8, records ended by CR LF, fields quoted as
// RFC 4180 asks. A text a spreadsheet would take for a formula (it begins
// with "=", "+", "-", "@", a tab or a carriage return) gets a leading apostrophe.
QByteArray AuditCsvHeader();
QByteArray AuditCsvRecord(const AuditEventRow& event);

} // namespace kv
