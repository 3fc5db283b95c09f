/*
 * Restores one table from a "<table>.bak" file: the file name gives the table, the first two lines
 * give the columns and their type codes, and each later line is decoded by BackupRowDecoder into a
 * COPY row. The whole restore runs inside database.inTransaction. In order, it locks or creates
 * the table, adds missing leading columns, deletes every row, streams the file's rows in with COPY
 * FROM STDIN and records the audit event. LineMap turns the row numbers the server reports back
 * into file line numbers. RestoreReport gathers the row count, the added and ignored columns and
 * notes on changed values, and summary() turns it into lines of text.
 */
#include "table_restore.h"

#include "audit_recorder.h"
#include "audit_schema.h"
#include "backup_header.h"
#include "backup_line_reader.h"
#include "backup_row_decoder.h"
#include "core/message_text.h"
#include "crossing_store.h"
#include "database.h"
#include "operator_register.h"
#include "pg_copy.h"
#include "picture_store.h"
#include "quote_identifier.h"
#include "schema.h"
#include "site_schema.h"
#include "ticket_number_lock.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace kv {

namespace {

// Progress is reported on every multiple of 4096 restored rows.
constexpr qint64 ProgressEvery = 4096;
// Changed values named one by one; the rest are counted.
constexpr int MaxNotes = 100;
// Header lines may be this long. Data lines get the reader's default limit again once both header
// lines are read.
constexpr qsizetype LongestHeaderLine = 1024 * 1024;
// PostgreSQL cuts longer names short, which would restore into another table.
constexpr qsizetype LongestName = 63;

// The name must end in ".bak", in any case, with at least one character before it, so
// "Tickets.BAK" gives "Tickets".
QString tableNameOf(const QString& path)
{
    const QString fileName = QFileInfo(path).fileName();
    if (fileName.size() <= 4 || !fileName.endsWith(QLatin1String(".bak"), Qt::CaseInsensitive)) {
        throw Error(QStringLiteral("\"%1\" is not a backup file: its name must be the table's "
                                   "name followed by \".bak\".")
                        .arg(ElideValue(fileName)));
    }
    const QString table = fileName.chopped(4);
    // Measured in UTF-8 bytes, so a name of 32 two-byte characters (64 bytes) is refused.
    if (table.toUtf8().size() > LongestName || table.contains(QChar(0))) {
        throw Error(QStringLiteral("\"%1\" cannot be the name of a table of this database.")
                        .arg(ElideValue(table)));
    }
    // The database system keeps its own tables under this prefix.
    if (table.startsWith(QLatin1String("pg_"), Qt::CaseInsensitive)) {
        throw Error(QStringLiteral("\"%1\" is a name the database system keeps for its own "
                                   "tables; a backup file cannot restore it.")
                        .arg(table));
    }
    // These are the tables the backup never writes; a hand-made file cannot restore them either.
    if (table == OperatorsTable || table == AuditTable || table == PicturesTable ||
        table == CrossingsTable || table == CrossingTicketsTable) {
        throw Error(QStringLiteral("The table \"%1\" is never restored from a file.").arg(table));
    }
    return table;
}

// Throws when there is no line at all or the file ends inside one. The line is returned as an
// owned QByteArray.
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
    // Called in reading order, so the list stays ascending, which fileLine relies on.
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

struct TableColumn
{
    QString name;
    QString type; // as format_type() spells it
};

// The table's columns in the site's schema, in their order; none when it does not exist.
std::vector<TableColumn> tableColumns(Database& database, const QString& schema,
                                      const QString& table)
{
    SqlQuery query(database.connectionName(), QStringLiteral("restoreColumns"));
    query.setSql(QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod) "
                                "FROM pg_catalog.pg_attribute a "
                                "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                                "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                "WHERE n.nspname = ? AND c.relname = ? AND c.relkind = 'r' "
                                "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
                 {schema, table});
    query.open();
    std::vector<TableColumn> columns;
    for (query.first(); !query.eof(); query.next()) {
        columns.push_back({query.valueAt(query.recNo(), 0).toString(),
                           query.valueAt(query.recNo(), 1).toString()});
    }
    return columns;
}

// Matches format_type spellings such as "character varying(20)", "character(3)" and "text".
bool holdsText(const QString& type)
{
    return type.startsWith(QLatin1String("character")) || type == QLatin1String("text");
}

// A file of another table (a Clients file renamed Tickets.bak) would empty
// this one and fill it with strangers; most of its columns must be the table's.
void checkColumnsMatch(const BackupHeader& header, const QStringList& existing,
                       const QString& table)
{
    QStringList named;
    QStringList shared;
    for (const BackupColumn& column : header.columns()) {
        if (column.name == QLatin1String("serial") || named.contains(column.name)) {
            continue;
        }
        named.append(column.name);
        if (existing.contains(column.name)) {
            shared.append(column.name);
        }
    }
    if (named.isEmpty() || shared.size() * 2 >= named.size()) {
        return;
    }
    throw Error(
        QStringLiteral("The file is not a backup of the table \"%1\": %2 of its %3 columns are "
                       "columns of the table%4. Nothing was changed.")
            .arg(table)
            .arg(shared.size())
            .arg(named.size())
            .arg(shared.isEmpty() ? QString()
                                  : QStringLiteral(" (%1)").arg(
                                        ElideValue(shared.join(QStringLiteral(", ")), 200))));
}

// Every change is counted, but only the first 100 get a note; summary() reports the rest as a
// number.
void noteChange(RestoreReport& report, qint64 line, const QString& column)
{
    ++report.changedValues;
    if (report.notes.size() < MaxNotes) {
        report.notes.append(
            QStringLiteral("Line %1, column %2: a NUL character, which the database cannot "
                           "store, was restored as a space.")
                .arg(line)
                .arg(column));
    }
}

} // namespace

RestoreReport RestoreTableFromFile(Database& database, const QString& path,
                                   const ProgressCallback& progress)
{
    RestoreReport report;
    // The file name is checked before the file is even opened.
    report.table = tableNameOf(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("The file %1 cannot be read: %2").arg(path, file.errorString()));
    }
    BackupLineReader reader(file);
    // 499 names of at most 63 bytes and their codes fit many times over.
    reader.setMaxLineBytes(LongestHeaderLine);
    const QByteArray columnLine = readHeaderLine(reader, 1);
    const QByteArray typeLine = readHeaderLine(reader, 2);
    // Header lines were read under the larger limit; rows get the default one.
    reader.setMaxLineBytes(BackupLineReader::DefaultMaxLineBytes);
    const BackupHeader header = BackupHeader::parse(columnLine, typeLine);

    TransferProgress state;
    state.table = report.table;
    // Progress counts bytes: done is bytes read and total is the file size.
    state.total = file.size();

    database.inTransaction([&] {
        const QString schema = SiteSchema(database);
        const QString table = QualifiedTable(schema, report.table);
        // Others wait until the restore is committed, then see the restored
        // table; a ticket is never numbered or saved beside the file's rows.
        if (report.table == QLatin1String("Tickets")) {
            database.execute(
                QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(TicketNumberLock));
        }
        // A table without columns in the site schema is created empty here, and then gets every
        // file column in the loop below.
        report.tableCreated = tableColumns(database, schema, report.table).empty();
        if (report.tableCreated) {
            database.execute(QStringLiteral("CREATE TABLE %1 ()").arg(table));
            // A site whose role owns only its database keeps what it restores.
            if (MayGiveOwnershipTo(database, TableOwnerRole)) {
                database.execute(QStringLiteral("ALTER TABLE %1 OWNER TO %2;")
                                     .arg(table, QuoteIdentifier(TableOwnerRole)));
            }
        } else {
            // Blocks readers and writers of the table until the transaction ends, and is taken
            // before its columns are read.
            database.execute(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table));
        }
        // Read again after a CREATE, where it is empty, so columns matches the table as it now
        // stands.
        std::vector<TableColumn> columns = tableColumns(database, schema, report.table);
        QStringList existing;
        for (const TableColumn& column : columns) {
            existing.append(column.name);
        }
        // Only an existing table is checked, since a new one has no columns to compare.
        if (!report.tableCreated) {
            checkColumnsMatch(header, existing, report.table);
        }
        // Columns are added in file order up to the first one the table has, so
        // a new table gets them all and an existing one keeps its own.
        for (const BackupColumn& column : header.columns()) {
            // With file columns a, b, c and a table that has only b, a is added and the loop stops
            // at b. c is later reported as ignored.
            if (existing.contains(column.name)) {
                break;
            }
            const QString type = BackupHeader::ServerTypeFor(column);
            database.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3;")
                                 .arg(table, QuoteIdentifier(column.name), type));
            existing.append(column.name);
            columns.push_back({column.name, type});
            report.columnsAdded.append(column.name);
        }
        // All rows go within the transaction, before the file's rows are copied in.
        database.execute(QStringLiteral("DELETE from %1").arg(table));

        // The table numbers its rows itself; a name given twice takes the later value.
        std::vector<int> fileColumns;
        std::vector<bool> emptyIsNull;
        QStringList targets;
        QHash<QString, std::size_t> slotOf;
        for (int i = 0; i < static_cast<int>(header.columns().size()); ++i) {
            const QString& name = header.columns()[static_cast<std::size_t>(i)].name;
            if (name == QLatin1String("serial")) {
                continue;
            }
            if (!existing.contains(name)) {
                report.columnsIgnored.append(name);
            } else {
                // The backup writes NULL as empty; only a column of text can hold empty text.
                const auto target =
                    std::find_if(columns.begin(), columns.end(),
                                 [&](const TableColumn& c) { return c.name == name; });
                // Empty becomes NULL when the file gives no type code, or when the target column
                // does not hold text.
                const bool nullWhenEmpty =
                    header.columns()[static_cast<std::size_t>(i)].typeCode.isEmpty() ||
                    (target != columns.end() && !holdsText(target->type));
                // With file columns serial, Name, Weight, Name, the slots are Name then Weight,
                // and fileColumns is [3, 2].
                if (slotOf.contains(name)) {
                    fileColumns[slotOf.value(name)] = i;
                    emptyIsNull[slotOf.value(name)] = nullWhenEmpty;
                } else {
                    slotOf.insert(name, fileColumns.size());
                    fileColumns.push_back(i);
                    emptyIsNull.push_back(nullWhenEmpty);
                    targets.append(QuoteIdentifier(name));
                }
            }
        }
        const BackupRowDecoder decoder(header, fileColumns, emptyIsNull);
        PgCopy copy(database);
        // With no usable file column, the lines become "INSERT ... DEFAULT VALUES", so the row
        // count still matches the file.
        const bool bulk = !fileColumns.empty();
        if (bulk) {
            copy.beginCopyIn(QStringLiteral("COPY %1 (%2) FROM STDIN")
                                 .arg(table, targets.join(QLatin1Char(','))));
        }
        // Ends a started COPY with a reason before the error is thrown; without bulk there is
        // nothing to end.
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
            // Empty lines send nothing, but they are recorded so that server line numbers still
            // map onto the file.
            if (line.isEmpty()) {
                lines.skip(reader.lineNumber());
                continue;
            }
            row.clear();
            try {
                // decode returns the header indexes of the values it changed; according to the
                // note, those were NUL characters that became spaces.
                for (const int changed : decoder.decode(line, row)) {
                    noteChange(report, reader.lineNumber(),
                               header.columns()[static_cast<std::size_t>(changed)].name);
                }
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
                    // The cancel is thrown out of inTransaction like any other error.
                    throw RestoreCancelled(QStringLiteral("The restore was cancelled."));
                }
            }
        }
        if (bulk) {
            try {
                // Server errors about a row come as CopyError carrying its COPY line number. One
                // with no line (zero or less) is rethrown unchanged; otherwise LineMap turns the
                // number into a file line and the quoted values in the message are elided.
                copy.endCopyIn();
            } catch (const CopyError& error) {
                if (error.line() <= 0) {
                    throw;
                }
                throw Error(QStringLiteral("Line %1 of the file: %2")
                                .arg(lines.fileLine(error.line()))
                                .arg(ElideQuotedValues(error.message())));
            }
        }
        // One event for the whole table, committed with it.
        AuditRecorder(database).record(
            {AuditKind::TableRestored,
             {},
             report.table,
             {},
             AuditJson({{QStringLiteral("file"), path},
                        {QStringLiteral("rows"), QString::number(report.rows)}}),
             {}});
    });
    return report;
}

// For example "Tickets: 120 rows restored from X (table created)." The added columns are shown
// only for an existing table. With 130 changed values and 100 notes, the last line reads "... and
// 30 more values changed."
QStringList RestoreReport::summary(const QString& source) const
{
    QString done = QStringLiteral("%1: %2 rows restored").arg(table).arg(rows);
    if (!source.isEmpty()) {
        done += QStringLiteral(" from ") + source;
    }
    if (tableCreated) {
        done += QStringLiteral(" (table created)");
    } else if (!columnsAdded.isEmpty()) {
        done += QStringLiteral(" (columns added: %1)")
                    .arg(ElideValue(columnsAdded.join(QStringLiteral(", ")), 200));
    }
    QStringList lines{done + QLatin1Char('.')};
    if (!columnsIgnored.isEmpty()) {
        lines.append(QStringLiteral("Not in the table, not restored: %1.")
                         .arg(ElideValue(columnsIgnored.join(QStringLiteral(", ")), 200)));
    }
    lines += notes;
    if (changedValues > notes.size()) {
        lines.append(
            QStringLiteral("... and %1 more values changed.").arg(changedValues - notes.size()));
    }
    return lines;
}

} // namespace kv
