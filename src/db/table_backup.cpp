/*
 * Writes each site table, apart from the audit, operator, crossing, crossing-ticket and picture
 * tables, to "<table>.bak" in a folder, reading every table inside one repeatable-read, read-only
 * transaction. writeBackup opens that Snapshot, lists the tables, removes files a killed run left
 * behind, then runs backupTable for each table inside its own savepoint, so a failing table
 * becomes an error in its outcome and the loop goes on. backupTable reads the columns from the
 * catalog, writes two header lines, then streams the table's COPY output through BackupRowEncoder
 * into an AtomicFile that is kept aside. Once every table has been read, the finished files are
 * moved in. BackupTablesToFolder then records one audit event unless the run was cancelled.
 */
#include "table_backup.h"

#include "audit_recorder.h"
#include "audit_schema.h"
#include "backup_header.h"
#include "backup_row_encoder.h"
#include "core/atomic_file.h"
#include "core/errors.h"
#include "core/fault_point.h"
#include "crossing_store.h"
#include "database.h"
#include "live_connection.h"
#include "operator_register.h"
#include "pg_copy.h"
#include "picture_store.h"
#include "quote_identifier.h"
#include "schema.h"
#include "site_schema.h"

#include <QDir>
#include <QSqlError>

namespace kv {

namespace {

// The progress callback is called only when the encoded row count is a multiple of this, so it
// runs at 4096, 8192 and so on.
constexpr qint64 ProgressEvery = 4096;
// The buffer is flushed once it holds at least 1 MiB. The reserve adds 64 KiB for the row that
// carries it past that mark.
constexpr qsizetype WriteChunk = 1024 * 1024;

// The table's columns in attnum order, plus the catalog's row estimate, which serves only as the
// progress total.
struct TableInfo
{
    std::vector<BackupColumn> columns;
    qint64 estimatedRows = 0;
};

// Reads the table from current_schema(), skipping system and dropped columns. Every result row
// repeats reltuples, and the last one is kept, clamped at zero because the catalog can report a
// negative estimate.
TableInfo tableInfo(Database& database, const QString& table)
{
    SqlQuery query(database.connectionName(), QStringLiteral("backupColumns"));
    query.setSql(QStringLiteral(
                     "SELECT a.attname, format_type(a.atttypid, a.atttypmod), c.reltuples::bigint "
                     "FROM pg_catalog.pg_class c "
                     "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                     "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
                     "WHERE n.nspname = current_schema() AND c.relname = ? "
                     "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
                 {table});
    query.open();
    TableInfo info;
    for (query.first(); !query.eof(); query.next()) {
        BackupColumn column;
        column.name = query.valueAt(query.recNo(), 0).toString();
        column.typeCode = BackupHeader::TypeCodeFor(query.valueAt(query.recNo(), 1).toString());
        column.kind = BackupHeader::KindOf(column.typeCode);
        info.columns.push_back(std::move(column));
        info.estimatedRows = std::max<qint64>(0, query.valueAt(query.recNo(), 2).toLongLong());
    }
    // No columns also means the table was not found. The throw becomes this table's error in
    // writeBackup.
    if (info.columns.empty()) {
        throw Error(QStringLiteral("The table has no columns."));
    }
    return info;
}

// A table name becomes a file name in the chosen folder and must stay there.
void checkFileName(const QString& table)
{
    // Refuses every name that could leave the folder or break a path: empty, "." or "..", either
    // slash, or an embedded NUL.
    if (table.isEmpty() || table == QLatin1String(".") || table == QLatin1String("..") ||
        table.contains(QLatin1Char('/')) || table.contains(QLatin1Char('\\')) ||
        table.contains(QChar(0))) {
        throw Error(QStringLiteral("The table's name cannot be used as a file name."));
    }
}

// Writes one table's file aside (it is moved in once every table is done);
// returns false when cancelled.
bool backupTable(Database& database, const QString& schema, const QString& table, AtomicFile& out,
                 char separator, TransferProgress& progress, const ProgressCallback& callback,
                 TableBackupOutcome& outcome, BackupReport& report)
{
    // The name is checked before the catalog is queried or any file is opened.
    checkFileName(table);
    const TableInfo info = tableInfo(database, table);
    const BackupHeader header(info.columns, separator);
    // Only an estimate, so rows done can pass the total.
    progress.total = info.estimatedRows;

    if (!out.open()) {
        throw Error(out.errorString());
    }
    QByteArray buffer;
    buffer.reserve(WriteChunk + 64 * 1024);
    // Both header lines end in CRLF, like the rows the encoder appends.
    buffer += header.columnLine() + "\r\n" + header.typeLine() + "\r\n";
    BackupRowEncoder encoder(table, header);
    // Clears the buffer whether or not the write succeeded, and returns whether it did.
    const auto writeBuffer = [&] {
        const bool written = out.write(buffer);
        buffer.clear();
        return written;
    };
    bool cancelled = false;
    // Returning false from the row callback stops the copy, either on a failed write or on a
    // cancel; complete is then false.
    const bool complete = PgCopy(database).copyOut(
        QStringLiteral("COPY %1 TO STDOUT").arg(QualifiedTable(schema, table)),
        [&](QByteArrayView row) {
            encoder.encode(row, buffer);
            if (buffer.size() >= WriteChunk && !writeBuffer()) {
                return false;
            }
            // The callback only runs when one was given. rows and done both carry the row count,
            // and total holds the estimate.
            if (callback && encoder.rows() % ProgressEvery == 0) {
                progress.rows = progress.done = encoder.rows();
                if (!callback(progress)) {
                    cancelled = true;
                    return false;
                }
            }
            return true;
        });
    // The tail of the buffer is flushed only when the copy reached its end.
    if (complete) {
        writeBuffer();
    }
    // A cancelled table is never finished, so writeBackup has nothing to move in for it.
    if (cancelled) {
        return false;
    }
    // finish() completes the aside file; moveIn() in writeBackup puts it in place later.
    if (!out.finish()) {
        throw Error(out.errorString());
    }
    FaultPoint("backup.table-written");
    // The outcome and the report's notes are updated only after the file is finished.
    outcome.rows = encoder.rows();
    report.notes += encoder.notes();
    report.changedValues += encoder.changedValues();
    return true;
}

// Every table is read in one snapshot, as pg_dump does, so rows that belong
// together (a ticket and its stock change) are in all files or in none.
// Read-only: it is rolled back at the end, which also ends a cancelled COPY.
class Snapshot final
{
public:
    // SET TRANSACTION must be the first statement of a PostgreSQL transaction, so it runs right
    // after transaction(). If it throws, the destructor will not run, so the rollback happens
    // here.
    explicit Snapshot(Database& database)
        : m_database(database), m_db(LiveConnection::ready(database.connectionName())),
          m_scope(database.connectionName())
    {
        if (!m_db.transaction()) {
            LiveConnection::raise(database.connectionName(), m_db.lastError());
        }
        try {
            database.execute(
                QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
        } catch (...) {
            m_db.rollback();
            throw;
        }
    }
    // Nothing is ever committed; the rollback ends the read-only snapshot.
    ~Snapshot() { m_db.rollback(); }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    // A table the server refuses leaves the snapshot usable for the others.
    template <typename Work> auto forTable(Work&& work)
    {
        // In PostgreSQL a server error aborts the whole transaction. Rolling back to this
        // savepoint makes it usable again for the next table.
        m_database.execute(QStringLiteral("SAVEPOINT kv_backup_table"));
        try {
            auto result = work();
            m_database.execute(QStringLiteral("RELEASE SAVEPOINT kv_backup_table"));
            return result;
        } catch (...) {
            try {
                // A failing rollback to the savepoint is swallowed, so the rethrow carries the
                // table's own error.
                m_database.execute(QStringLiteral("ROLLBACK TO SAVEPOINT kv_backup_table"));
            } catch (...) {
                // The first error is the one to report.
            }
            throw;
        }
    }

private:
    Database& m_database;
    QSqlDatabase m_db;
    LiveConnection::TransactionScope m_scope;
};

// Files of a run that was killed before it could move them in.
void removeLeftOvers(const QDir& directory, const QStringList& tables)
{
    for (const QString& name : directory.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!AtomicFile::IsLeftOver(name)) {
            continue;
        }
        // Cuts the name at the last ".kvpart-", so "Tickets.bak.kvpart-<suffix>" gives
        // "Tickets.bak". Only aside files of tables in this run are removed.
        const QString finalName = name.left(name.lastIndexOf(QLatin1String(".kvpart-")));
        if (finalName.endsWith(QLatin1String(".bak")) && tables.contains(finalName.chopped(4))) {
            QFile::remove(directory.filePath(name));
        }
    }
}

} // namespace

// Failed on a cancel, or when any table outcome carries an error text.
bool BackupReport::failed() const
{
    return cancelled || std::any_of(tables.begin(), tables.end(),
                                    [](const TableBackupOutcome& t) { return !t.error.isEmpty(); });
}

namespace {

BackupReport writeBackup(Database& database, const QString& folder, char separator,
                         const ProgressCallback& progress)
{
    BackupReport report;
    // The snapshot lives until this function returns, so every table is read from the same
    // picture.
    Snapshot snapshot(database);
    const QString schema = SiteSchema(database);
    QStringList tables = ExistingTables(database);
    // The audit trail is kept by its chain, never replaced from a file; the
    // operators stay in the database so that no file can grant a level; the
    // pictures are binary and too large for a text file.
    tables.removeAll(AuditTable);
    tables.removeAll(OperatorsTable);
    // Crossings are the site's record of what drove over the scales: no file
    // replaces them.
    tables.removeAll(CrossingsTable);
    tables.removeAll(CrossingTicketsTable);
    tables.removeAll(PicturesTable);
    const QDir directory(folder);
    // Stale aside files are cleared before this run writes its own.
    removeLeftOvers(directory, tables);
    TransferProgress state;
    state.tableCount = static_cast<int>(tables.size());
    // Holds one file per outcome without an error, in the same order. The move-in loop pairs them
    // up by walking both together.
    std::vector<std::unique_ptr<AtomicFile>> finished;
    for (const QString& table : tables) {
        TableBackupOutcome outcome;
        outcome.table = table;
        outcome.file = directory.filePath(table + QStringLiteral(".bak"));
        state.table = table;
        state.rows = state.done = 0;
        // Links::Refuse makes the file refuse a "<table>.bak" that is a symbolic link.
        auto file = std::make_unique<AtomicFile>(outcome.file, AtomicFile::Links::Refuse);
        try {
            // The callback is asked before each table as well. A false cancels the run before this
            // table's outcome is recorded.
            if (progress && !progress(state)) {
                report.cancelled = true;
                break;
            }
            const bool done = snapshot.forTable([&] {
                return backupTable(database, schema, table, *file, separator, state, progress,
                                   outcome, report);
            });
            if (!done) {
                report.cancelled = true;
                break;
            }
            finished.push_back(std::move(file));
        } catch (const std::exception& error) {
            // The table keeps its error and is not added to finished; the loop moves on to the
            // next table.
            outcome.error = ExceptionText(error);
        }
        report.tables.push_back(outcome);
        // Counts failed tables too, so tableIndex follows the position in the list.
        ++state.tableIndex;
    }
    // A cancelled backup replaces nothing: the files in place stay one picture.
    if (report.cancelled) {
        // No file is moved in, so the files already in the folder all stay from the earlier run.
        return report;
    }
    std::size_t next = 0;
    for (TableBackupOutcome& outcome : report.tables) {
        if (!outcome.error.isEmpty()) {
            continue;
        }
        AtomicFile& file = *finished[next++];
        // A failed move becomes that table's error; the remaining files are still moved in.
        if (!file.moveIn()) {
            outcome.error = file.errorString();
        }
    }
    return report;
}

} // namespace

// writeBackup has returned, so its snapshot is rolled back and the audit event runs in a
// transaction of its own.
BackupReport BackupTablesToFolder(Database& database, const QString& folder, char separator,
                                  const ProgressCallback& progress)
{
    const BackupReport report = writeBackup(database, folder, separator, progress);
    // A cancelled run leaves no audit event. Otherwise the event lists the written and failed
    // tables, comma-separated.
    if (!report.cancelled) {
        QStringList written;
        QStringList failed;
        for (const TableBackupOutcome& table : report.tables) {
            (table.error.isEmpty() ? written : failed).append(table.table);
        }
        AuditRecorder recorder(database);
        database.inTransaction([&] {
            recorder.record({AuditKind::BackupWritten,
                             {},
                             {},
                             {},
                             AuditJson({{QStringLiteral("folder"), folder},
                                        {QStringLiteral("written"), written.join(QLatin1Char(','))},
                                        {QStringLiteral("failed"), failed.join(QLatin1Char(','))}}),
                             {}});
        });
    }
    return report;
}

} // namespace kv
