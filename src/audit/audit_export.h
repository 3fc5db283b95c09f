#pragma once

#include <QString>
#include <QtGlobal>

namespace kv {

class AuditEventQuery;
struct AuditEventFilter;

// The file to export the audit trail to: the operator's choice through the
// platform, starting in the documents folder with proposedName; an existing
// file only once the operator has agreed to replace it. Empty when none.
QString ChooseAuditExportFile(const QString& proposedName);

// "audit-trail-yyyymmdd-yyyymmdd.csv"
QString ProposedAuditExportName(const AuditEventFilter& filter);

// Writes every event of the filter, newest first, as CSV to path, under the
// rule the reports' files follow: the file is replaced as a whole or not at
// all. Events are read pageSize at a time, so a log of millions is never
// held whole. The number of events written. Throws kv::Error with the reason.
qint64 ExportAuditEvents(const AuditEventQuery& query, const AuditEventFilter& filter,
                         const QString& path, int pageSize = 5000);

} // namespace kv
