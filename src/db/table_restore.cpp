#include "table_restore.h"

#include "backup_header.h"
#include "backup_line_reader.h"
#include "backup_row_decoder.h"
#include "database.h"
#include "pg_copy.h"
#include "quote_identifier.h"
#include "schema.h"
#include "transfer_progress_window.h"
#include "ui/presenter.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>

namespace kv {

namespace {

constexpr qint64 ProgressEvery = 4096;
// PostgreSQL cuts longer names short, which would restore into another table.
constexpr qsizetype LongestName = 63;

QString tableNameOf(const QString& path)
{
    const QString fileName = QFileInfo(path).fileName();
    if (fileName.size() <= 4 || !fileName.endsWith(QLatin1String(".bak"), Qt::CaseInsensitive)) {
        throw Error(QStringLiteral("\"%1\" is not a backup file: its name must be the table's "
                                   "name followed by \".bak\".")
                        .arg(fileName));
    }
    const QString table = fileName.chopped(4);
    if (table.toUtf8().size() > LongestName || table.contains(QChar(0))) {
        throw Error(
            QStringLiteral("\"%1\" cannot be the name of a table of this database.").arg(table));
    }
    return table;
}

QByteArray readHeaderLine(BackupLineReader& reader, int number)
{
    QByteArrayView line;
    bool terminated = false;
    if (!reader.next(line, terminated) || !terminated) {
        throw Error(QStringLiteral("The file ends before the end of its line %1; it is not a "
                                   "backup file or it is damaged.")
                        .arg(number));
    }
    return line.toByteArray();
}

// Maps the numbers of the rows sent to the server back to file lines.
class LineMap
{
public:
    void skip(qint64 fileLine) { m_skipped.push_back(fileLine); }
    qint64 fileLine(qint64 copyLine) const
    {
        qint64 line = copyLine + 2;
        for (const qint64 skipped : m_skipped) {
            if (skipped <= line) {
                ++line;
            }
        }
        return line;
    }

private:
    std::vector<qint64> m_skipped;
};

} // namespace

RestoreReport RestoreTableFromFile(Database& database, const QString& path,
                                   const ProgressCallback& progress)
{
    RestoreReport report;
    report.table = tableNameOf(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("The file %1 cannot be read: %2").arg(path, file.errorString()));
    }
    BackupLineReader reader(file);
    const QByteArray columnLine = readHeaderLine(reader, 1);
    const QByteArray typeLine = readHeaderLine(reader, 2);
    const BackupHeader header = BackupHeader::parse(columnLine, typeLine);
    const QString table = QuoteIdentifier(report.table);

    TransferProgress state;
    state.table = report.table;
    state.total = file.size();

    database.inTransaction([&] {
        QStringList existing = ExistingColumns(database, report.table);
        report.tableCreated = !ExistingTables(database).contains(report.table);
        if (report.tableCreated) {
            database.execute(QStringLiteral("CREATE TABLE %1 ()").arg(table));
            database.execute(QStringLiteral("ALTER TABLE %1 OWNER TO postgres;").arg(table));
        }
        // Columns are added in file order up to the first one the table has, so
        // a new table gets them all and an existing one keeps its own.
        for (const BackupColumn& column : header.columns()) {
            if (existing.contains(column.name)) {
                break;
            }
            database.execute(
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3;")
                    .arg(table, QuoteIdentifier(column.name), BackupHeader::ServerTypeFor(column)));
            existing.append(column.name);
            report.columnsAdded.append(column.name);
        }
        database.execute(QStringLiteral("DELETE from %1").arg(table));

        // The table numbers its rows itself; a name given twice takes the later value.
        std::vector<int> fileColumns;
        QStringList targets;
        QHash<QString, std::size_t> slotOf;
        for (int i = 0; i < static_cast<int>(header.columns().size()); ++i) {
            const QString& name = header.columns()[static_cast<std::size_t>(i)].name;
            if (name == QLatin1String("serial")) {
                continue;
            }
            if (!existing.contains(name)) {
                report.columnsIgnored.append(name);
            } else if (slotOf.contains(name)) {
                fileColumns[slotOf.value(name)] = i;
            } else {
                slotOf.insert(name, fileColumns.size());
                fileColumns.push_back(i);
                targets.append(QuoteIdentifier(name));
            }
        }
        const BackupRowDecoder decoder(header, fileColumns);
        PgCopy copy(database);
        const bool bulk = !fileColumns.empty();
        if (bulk) {
            copy.beginCopyIn(QStringLiteral("COPY %1 (%2) FROM STDIN")
                                 .arg(table, targets.join(QLatin1Char(','))));
        }
        const auto abort = [&](const QString& reason) {
            if (bulk) {
                copy.abortCopyIn(reason);
            }
        };
        LineMap lines;
        QByteArray row;
        QByteArrayView line;
        bool terminated = false;
        while (reader.next(line, terminated)) {
            if (!terminated) {
                abort(QStringLiteral("damaged file"));
                throw Error(QStringLiteral("Line %1 of the file is incomplete: the file ends "
                                           "inside it, so it was cut short or is damaged.")
                                .arg(reader.lineNumber()));
            }
            if (line.isEmpty()) {
                lines.skip(reader.lineNumber());
                continue;
            }
            row.clear();
            try {
                decoder.decode(line, row);
            } catch (const Error& error) {
                abort(QStringLiteral("damaged file"));
                throw Error(QStringLiteral("Line %1 of the file: %2.")
                                .arg(reader.lineNumber())
                                .arg(error.message()));
            }
            if (bulk) {
                copy.put(row);
            } else {
                database.execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
            }
            ++report.rows;
            if (progress && report.rows % ProgressEvery == 0) {
                state.rows = report.rows;
                state.done = reader.bytesRead();
                if (!progress(state)) {
                    abort(QStringLiteral("cancelled"));
                    throw RestoreCancelled(QStringLiteral("The restore was cancelled."));
                }
            }
        }
        if (bulk) {
            try {
                copy.endCopyIn();
            } catch (const CopyError& error) {
                if (error.line() <= 0) {
                    throw;
                }
                throw Error(QStringLiteral("Line %1 of the file: %2")
                                .arg(lines.fileLine(error.line()))
                                .arg(error.message()));
            }
        }
    });
    return report;
}

void RestoreTable(Database& database, QWidget* owner)
{
    if (!AskQuestion(QStringLiteral("This will Restore Data from a BAK backup file\nData in the "
                                    "Selected Table will be DELETED"),
                     QStringLiteral("OC"))) {
        return;
    }
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("*.bak"));
    dialog.selectFile(QStringLiteral("*.bak"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().constFirst();
    const QString table = QFileInfo(path).completeBaseName();
    try {
        TransferProgressWindow window(owner, QStringLiteral("Restore From Backups"));
        RestoreTableFromFile(database, path, window.callback());
    } catch (const RestoreCancelled&) {
        ShowMessageBox(
            QStringLiteral("The restore was cancelled; the table \"%1\" is unchanged.").arg(table));
    } catch (const std::exception& error) {
        ShowMessageBox(QStringLiteral("The table \"%1\" was not restored and is unchanged.\n%2")
                           .arg(table, ExceptionText(error)));
    }
}

} // namespace kv
