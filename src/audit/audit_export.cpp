/*
 * Exports the audit events of a filter as CSV. It asks the operator for a target file, proposes a
 * name from the filter's dates, and writes the file. ExportAuditEvents first checks the target
 * through ReportFile. It then writes the header and the records page by page into a temporary
 * file, and finally passes that file to ReportFile::write to take the target's place.
 */
#include "audit_export.h"

#include "audit_csv.h"
#include "core/errors.h"
#include "db/audit_event_query.h"
#include "reports/report_file.h"
#include "reports/report_file_chooser.h"
#include "ui/presenter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace kv {

QString ChooseAuditExportFile(const QString& proposedName)
{
    FileQuestion question;
    question.dialogName = QStringLiteral("sdAuditExport");
    question.caption = QStringLiteral("Export Audit Trail");
    question.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    question.proposedName = proposedName;
    question.filter = QStringLiteral("CSV files (*.csv)");
    return ChooseFileToWrite(question);
}

QString ProposedAuditExportName(const AuditEventFilter& filter)
{
    // Each date is written as eight digits, year then month then day, so the names sort by the
    // period they cover.
    return QStringLiteral("audit-trail-%1-%2.csv")
        .arg(filter.from.toString(QStringLiteral("yyyyMMdd")),
             filter.to.toString(QStringLiteral("yyyyMMdd")));
}

qint64 ExportAuditEvents(const AuditEventQuery& query, const AuditEventFilter& filter,
                         const QString& path, int pageSize)
{
    // This applies the same clamp as the grid model, so a page size of 0 or below still reads one
    // row at a time.
    pageSize = qMax(pageSize, 1);
    // Checked first, so that a file that cannot be written is not gathered.
    const ReportFile target(path);
    if (const QString reason = target.problem(); !reason.isEmpty()) {
        throw Error(target.failure(reason));
    }
    // Gathered on the side, then saved whole, so a failed export never
    // leaves half a file in place of an existing one.
    QTemporaryFile gathered;
    if (!gathered.open()) {
        throw Error(target.failure(gathered.errorString()));
    }
    // Every write is checked, and a short write throws with the temporary file's error. The
    // QTemporaryFile is removed as it goes out of scope, so the target stays as it was.
    const auto append = [&](const QByteArray& bytes) {
        if (gathered.write(bytes) != bytes.size()) {
            throw Error(target.failure(gathered.errorString()));
        }
    };
    append(AuditCsvHeader());
    qint64 written = 0;
    std::vector<AuditEventRow> rows = query.page(filter, pageSize);
    while (!rows.empty()) {
        for (const AuditEventRow& row : rows) {
            append(AuditCsvRecord(row));
        }
        written += static_cast<qint64>(rows.size());
        // A short page is the last one. A full page is followed by another read, which may come
        // back empty and end the loop.
        if (rows.size() < static_cast<std::size_t>(pageSize)) {
            break;
        }
        // The last row exported is the point the next page continues after.
        const AuditEventRow last = rows.back();
        rows = query.page(filter, pageSize, &last);
    }
    // Flushing puts every gathered byte in the file before target.write reads it. The seek moves
    // back to the start, since the writes left the position at the end.
    if (!gathered.flush() || !gathered.seek(0)) {
        throw Error(target.failure(gathered.errorString()));
    }
    target.write(gathered);
    // This is the count of events only; the header line is not included.
    return written;
}

} // namespace kv
