/*
 * Builds the ticket list's PostgreSQL indexes from a background thread and logs what could not be
 * built. ListIndexBuilder::run opens a connection of its own, attaches the canceller and hands the
 * connection to BuildListIndexes. BuildListIndexes takes an advisory lock, reads the table's
 * columns and existing indexes, then builds each missing or invalid index concurrently, one at a
 * time, before dropping retired ones and releasing the lock. ListIndexReport then turns the
 * collected failures into log text. The destructor and the build loop share the atomic m_stop
 * flag, which the loop checks between indexes.
 */
#include "list_index_builder.h"

#include "list_indexes.h"
#include "quote_identifier.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

namespace kv {

namespace {

// ok is false on any failure, and error then carries the server's own text when there is one, else
// Qt's.
struct Outcome
{
    bool ok = false;
    QString error;
};

// Runs a statement directly when there are no values, otherwise prepares it and binds each value
// to the next "?" in order. If prepare fails, exec is skipped through the &&. Only on success is
// the executed query moved into rows for the caller to step through; on failure rows is left
// untouched.
Outcome run(QSqlDatabase& db, const QString& statement, const QVariantList& values = {},
            QSqlQuery* rows = nullptr)
{
    QSqlQuery query(db);
    bool ok = false;
    if (values.isEmpty()) {
        ok = query.exec(statement);
    } else {
        ok = query.prepare(statement);
        for (const QVariant& value : values) {
            query.addBindValue(value);
        }
        ok = ok && query.exec();
    }
    if (!ok) {
        const QSqlError error = query.lastError();
        return {false, error.databaseText().isEmpty() ? error.text() : error.databaseText()};
    }
    if (rows != nullptr) {
        *rows = std::move(query);
    }
    return {true, {}};
}

// Index name -> valid, for the indexes of the site's Tickets table.
QHash<QString, bool> ticketIndexes(QSqlDatabase& db)
{
    QHash<QString, bool> found;
    QSqlQuery rows(db);
    if (!run(db,
             QStringLiteral("SELECT c.relname, i.indisvalid FROM pg_catalog.pg_index i "
                            "JOIN pg_catalog.pg_class c ON c.oid = i.indexrelid "
                            "JOIN pg_catalog.pg_class t ON t.oid = i.indrelid "
                            "WHERE t.relname = ? AND t.relnamespace = "
                            "(SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = "
                            "current_schema())"),
             {QStringLiteral("Tickets")}, &rows)
             .ok) {
        return found;
    }
    while (rows.next()) {
        found.insert(rows.value(0).toString(), rows.value(1).toBool());
    }
    return found;
}

// An empty list, whether from a failed query or no table, makes usesOnlyExisting reject every
// index, so nothing is built.
QStringList ticketColumns(QSqlDatabase& db)
{
    QStringList columns;
    QSqlQuery rows(db);
    if (run(db,
            QStringLiteral("SELECT column_name FROM information_schema.columns "
                           "WHERE table_schema = current_schema() AND table_name = ?"),
            {QStringLiteral("Tickets")}, &rows)
            .ok) {
        while (rows.next()) {
            columns.append(rows.value(0).toString());
        }
    }
    return columns;
}

// pg_trgm is there or could be added; otherwise why not.
QString ensureTrigrams(QSqlDatabase& db)
{
    // Returns an empty string when the extension row exists or CREATE EXTENSION succeeds, and the
    // server's error text otherwise. A failed lookup also falls through to the CREATE.
    QSqlQuery rows(db);
    if (run(db, QStringLiteral("SELECT 1 FROM pg_catalog.pg_extension WHERE extname = ?"),
            {QStringLiteral("pg_trgm")}, &rows)
            .ok &&
        rows.next()) {
        return {};
    }
    const Outcome created = run(db, QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
    return created.ok ? QString() : created.error;
}

// The trigram index covers every column TicketListColumns names, so the table must hold all of
// them. A sort index's name is "Tickets_" + column + "_sort_idx": mid(8) strips the 8-character
// prefix and chopped(9) the 9-character suffix, so "Tickets_NAME_sort_idx" gives "NAME".
bool usesOnlyExisting(const ListIndex& index, const QStringList& columns)
{
    if (index.needsTrigrams) {
        for (const ListColumn& column : TicketListColumns()) {
            if (!columns.contains(column.name)) {
                return false;
            }
        }
        return true;
    }
    const QString column = index.name.mid(8).chopped(9); // "Tickets_" ... "_sort_idx"
    return columns.contains(column);
}

} // namespace

// pg_try_advisory_lock returns at once instead of waiting. A failed lock query returns an empty
// result with leftToAnother still false.
ListIndexResult BuildListIndexes(QSqlDatabase& db, const std::atomic<bool>& stop)
{
    ListIndexResult result;
    QSqlQuery lock(db);
    if (!run(db, QStringLiteral("SELECT pg_catalog.pg_try_advisory_lock(?)"),
             {ListIndexBuildLockKey}, &lock)
             .ok ||
        !lock.next()) {
        return result;
    }
    if (!lock.value(0).toBool()) {
        result.leftToAnother = true;
        return result;
    }
    // Both are read once, before any index is built, so indexes created or dropped during this
    // loop do not update them.
    const QStringList columns = ticketColumns(db);
    const QHash<QString, bool> existing = ticketIndexes(db);
    // pg_trgm is checked at most once, at the first index that needs it; a refusal then skips
    // every trigram index and stays in the result for the report.
    bool trigramsChecked = false;
    // A concurrent build waits for the transactions of other workstations; one
    // left open must not hold it for good.
    run(db, QStringLiteral("SET lock_timeout = '10s'"));
    for (const ListIndex& index : TicketListIndexes()) {
        if (stop) {
            break;
        }
        const auto found = existing.constFind(index.name);
        // A valid existing index is kept. An index naming a column the table lacks is skipped
        // without being reported.
        if ((found != existing.constEnd() && found.value()) || !usesOnlyExisting(index, columns)) {
            continue;
        }
        if (index.needsTrigrams) {
            if (!trigramsChecked) {
                result.extensionRefusal = ensureTrigrams(db);
                trigramsChecked = true;
            }
            if (!result.extensionRefusal.isEmpty()) {
                continue;
            }
        }
        const QString drop =
            QStringLiteral("DROP INDEX CONCURRENTLY IF EXISTS ") + QuoteIdentifier(index.name);
        // Because valid indexes were skipped above, a name found here is an invalid one.
        if (found != existing.constEnd()) {
            // Left invalid by a build that was interrupted: it only slows saves down.
            run(db, drop);
        }
        const QString statement = CreateListIndexStatement(index, true);
        const Outcome built = run(db, statement);
        if (built.ok) {
            result.created.append(index.name);
            continue;
        }
        if (stop) {
            break; // cancelled: the next start finds it invalid and builds it again
        }
        // The trailing ';' lets an owner paste the statements from the report as they are. Reasons
        // are kept once each, so one error shared by several indexes appears once.
        result.failedStatements.append(statement + QLatin1Char(';'));
        if (!result.reasons.contains(built.error)) {
            result.reasons.append(built.error);
        }
        // A failed concurrent build can leave an invalid index under the name, so it is dropped.
        // The exception is "already exists", where the index under that name was not made by this
        // statement.
        if (!built.error.contains(QLatin1String("already exists"))) {
            run(db, drop);
        }
    }
    // Only retired indexes found in the earlier read are dropped, valid or not.
    for (const QString& retired : RetiredListIndexes()) {
        if (stop || !existing.contains(retired)) {
            continue;
        }
        const QString drop =
            QStringLiteral("DROP INDEX CONCURRENTLY IF EXISTS ") + QuoteIdentifier(retired);
        const Outcome dropped = run(db, drop);
        if (dropped.ok) {
            result.dropped.append(retired);
        } else if (!stop) {
            result.failedDrops.append(drop + QLatin1Char(';'));
            if (!result.reasons.contains(dropped.error)) {
                result.reasons.append(dropped.error);
            }
        }
    }
    // Both run whether or not the loops were stopped, so the session releases the lock it took.
    run(db, QStringLiteral("RESET lock_timeout"));
    run(db, QStringLiteral("SELECT pg_catalog.pg_advisory_unlock(?)"), {ListIndexBuildLockKey});
    return result;
}

// Returns up to three paragraphs joined by newlines, in this order: extension refusal, failed
// builds, failed drops. It is empty when none of them applies. leftToAnother, created and dropped
// are not reported.
QString ListIndexReport(const ListIndexResult& result)
{
    QStringList lines;
    if (!result.extensionRefusal.isEmpty()) {
        lines.append(QStringLiteral("Ticket list searches of large sites stay slow: the pg_trgm "
                                    "extension could not be created (%1).\nAn owner of the "
                                    "database can create it with:\nCREATE EXTENSION pg_trgm;")
                         .arg(result.extensionRefusal));
    }
    // What went wrong, why, and the statements an owner can run instead.
    const auto ownerCanRun = [&](const QString& text, const QStringList& statements) {
        // Both messages list every collected reason, since build and drop failures share
        // result.reasons.
        if (!statements.isEmpty()) {
            lines.append(text.arg(result.reasons.join(QStringLiteral("; "))) +
                         statements.join(QLatin1Char('\n')));
        }
    };
    ownerCanRun(QStringLiteral("Ticket list searches and sorts of large sites stay slow: the "
                               "list's indexes were not built (%1).\nAn owner of the tables can "
                               "build them with:\n"),
                result.failedStatements);
    ownerCanRun(QStringLiteral("Ticket saves of large sites stay slower than they need be: an "
                               "index the list no longer uses was not dropped (%1).\nAn owner of "
                               "the tables can drop it with:\n"),
                result.failedDrops);
    return lines.join(QLatin1Char('\n'));
}

ListIndexBuilder::ListIndexBuilder(ConnectionParameters parameters)
    : m_parameters(std::move(parameters))
{}

// stop is set first so the loop ends at its next check, and cancel interrupts the statement now
// running. wait then blocks until run has returned, so the connection and m_result are never used
// after destruction.
ListIndexBuilder::~ListIndexBuilder()
{
    m_stop = true;
    m_canceller.cancel();
    wait();
}

void ListIndexBuilder::run()
{
    // The object's address makes the connection name differ between builders alive at the same
    // time.
    BackgroundConnection connection(
        m_parameters, QStringLiteral("listIndexes%1").arg(reinterpret_cast<quintptr>(this)));
    // On failure m_result stays default, so the report below is not reached.
    if (!connection.isOpen()) {
        qWarning().noquote() << QStringLiteral("The ticket list indexes were not checked: %1")
                                    .arg(connection.errorText());
        return;
    }
    // Attached before the build so that the destructor's cancel reaches its statements.
    m_canceller.attach(connection.database());
    // The destructor may have set stop while the connection was opening.
    if (!m_stop) {
        m_result = BuildListIndexes(connection.database(), m_stop);
    }
    m_canceller.detach();
    const QString report = ListIndexReport(m_result);
    if (!report.isEmpty()) {
        qWarning().noquote() << report;
    }
}

} // namespace kv
