/*
 * Keeps the record of crossings on a scale and of the tickets linked to them, in two tables. Times
 * go to the server as milliseconds since the epoch and come back the same way. Weights go as the
 * decimal text from StoredWeight. begin() opens a crossing, update() and end() change it by
 * number, and linkTicket() links a ticket to it. closeLeftOpen() marks as interrupted whatever a
 * workstation left open. read() and countUnweighed() share one SQL condition that decides what
 * counts as unweighed.
 */
#include "crossing_store.h"

#include "audit_schema.h"
#include "database.h"
#include "quote_identifier.h"
#include "schema.h"
#include "sql_query.h"

#include <QRegularExpression>

namespace kv {

namespace {

QString q(const char* name)
{
    return QuoteIdentifier(QLatin1String(name));
}

QString crossings()
{
    return QuoteIdentifier(CrossingsTable);
}

QString links()
{
    return QuoteIdentifier(CrossingTicketsTable);
}

// Times travel as milliseconds since the epoch, so no time zone is guessed.
QVariant epoch(const QDateTime& at)
{
    // An invalid time is bound as NULL, which the SQL stores as NULL.
    return at.isValid() ? QVariant(at.toMSecsSinceEpoch()) : QVariant();
}

QString fromEpoch()
{
    // Turns the bound milliseconds into seconds with a fraction: 1500 becomes 1.5 seconds after
    // the epoch.
    return QStringLiteral("to_timestamp(?::double precision / 1000)");
}

QString toEpoch(const char* column)
{
    // Gives whole milliseconds as text for localTime(); a NULL column gives NULL.
    return QStringLiteral("(extract(epoch FROM c.%1) * 1000)::bigint").arg(q(column));
}

QVariant optionalWeight(std::optional<double> weight)
{
    return weight ? QVariant(StoredWeight(*weight)) : QVariant();
}

QDateTime localTime(const QString& milliseconds)
{
    // An empty text gives an invalid QDateTime rather than the epoch itself.
    if (milliseconds.isEmpty()) {
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(milliseconds.toLongLong()).toLocalTime();
}

// The condition that a crossing is unweighed as of the second bound value.
QString unweighedCondition()
{
    // Each .arg() fills the lowest placeholders still left. The four-text call fills %1 to %4, the
    // number fills %5, and the last call fills %6 and %7. The condition binds one time, the "now"
    // the crossing's end is compared against.
    return QStringLiteral("(c.%1 <> '%2' AND c.%3 < %4 - make_interval(secs => %5) AND NOT "
                          "EXISTS (SELECT 1 FROM %6 t WHERE t.%7 = c.%7))")
        .arg(q("STATUS"), CrossingStatus::Open, q("ENDED"), fromEpoch())
        .arg(UnweighedAfterSeconds)
        .arg(links(), q("CROSSINGNO"));
}

} // namespace

QString StoredWeight(double weight)
{
    // Six decimals, then trailing zeros and a bare point are cut: 12.5 gives "12.5", 40 gives
    // "40", 0 gives "0".
    return QString::number(weight, 'f', 6).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

bool CreateMissingCrossingTables(Database& database)
{
    SqlQuery query(database.connectionName(), QStringLiteral("crossingTables"));
    // Only the crossings table's presence is checked; when it exists nothing is created and false
    // is returned.
    query.setSql(QStringLiteral("SELECT to_regclass(?) IS NULL AS missing"),
                 {QuoteIdentifier(CrossingsTable)});
    query.open();
    query.first();
    const bool missing = query.text(QStringLiteral("missing")) == QLatin1String("true");
    query.close();
    if (!missing) {
        return false;
    }
    // The nine-text .arg() fills %1 to %9, with %9 used twice for the column and its CHECK. The
    // next call fills %10 to %13.
    database.execute(
        QStringLiteral("CREATE TABLE %1 (%2 bigserial NOT NULL, %3 smallint NOT NULL, %4 text "
                       "NOT NULL DEFAULT '', %5 timestamp with time zone NOT NULL, %6 timestamp "
                       "with time zone, %7 numeric NOT NULL, %8 numeric, %9 character varying(11) "
                       "NOT NULL CHECK (%9 IN ('%10', '%11', '%12')), CONSTRAINT %13 PRIMARY KEY "
                       "(%2))")
            .arg(crossings(), q("CROSSINGNO"), q("SCALENO"), q("WORKSTATION"), q("STARTED"),
                 q("ENDED"), q("HIGHESTWEIGHT"), q("HIGHESTSTABLEWEIGHT"), q("STATUS"))
            .arg(CrossingStatus::Open, CrossingStatus::Ended, CrossingStatus::Interrupted,
                 QuoteIdentifier(CrossingsTable + QStringLiteral("_KEY"))));
    database.execute(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                         .arg(QuoteIdentifier(CrossingsTable + QStringLiteral("_STARTED_idx")),
                              crossings(), q("STARTED")));
    // Deleting a crossing deletes its ticket links too, and the key allows each ticket only once
    // per crossing.
    database.execute(
        QStringLiteral("CREATE TABLE %1 (%2 bigint NOT NULL REFERENCES %3 (%2) ON DELETE CASCADE, "
                       "%4 character varying(6) NOT NULL, %5 timestamp with time zone NOT NULL, "
                       "CONSTRAINT %6 PRIMARY KEY (%2, %4))")
            .arg(links(), q("CROSSINGNO"), crossings(), q("TICKETNO"), q("SAVED"),
                 QuoteIdentifier(CrossingTicketsTable + QStringLiteral("_KEY"))));
    // The program's own writes are no events, but a crossing changed or
    // removed by hand (an unweighed one made to vanish) is.
    if (ExistingTables(database).contains(AuditTable)) {
        // The deferred row trigger runs at commit and is skipped when the session setting in its
        // WHEN clause is '1'. TRUNCATE has no rows, so it needs a separate statement-level
        // trigger.
        for (const QString& table : {CrossingsTable, CrossingTicketsTable}) {
            database.execute(
                QStringLiteral("CREATE CONSTRAINT TRIGGER \"kv_audit_outside\" AFTER INSERT OR "
                               "UPDATE OR DELETE ON %1 DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "
                               "WHEN (coalesce(current_setting('kelvamoran.audited', true), '') "
                               "<> '1') EXECUTE FUNCTION \"kv_audit_row\"()")
                    .arg(QuoteIdentifier(table)));
            database.execute(QStringLiteral("CREATE TRIGGER \"kv_audit_truncate\" AFTER TRUNCATE "
                                            "ON %1 FOR EACH STATEMENT EXECUTE FUNCTION "
                                            "\"kv_audit_truncate\"()")
                                 .arg(QuoteIdentifier(table)));
        }
    }
    return true;
}

CrossingStore::CrossingStore(Database& database) : m_database(database) {}

qint64 CrossingStore::begin(int scaleNumber, const QString& workstation, const QDateTime& started,
                            double highestWeight)
{
    SqlQuery query(m_database.connectionName(), QStringLiteral("crossingBegin"));
    // The crossing number comes from the bigserial column and is read back through RETURNING.
    query.setSql(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (?, ?, %7, ?, '%8') "
                                "RETURNING %9")
                     .arg(crossings(), q("SCALENO"), q("WORKSTATION"), q("STARTED"),
                          q("HIGHESTWEIGHT"), q("STATUS"), fromEpoch(), CrossingStatus::Open,
                          q("CROSSINGNO")),
                 {scaleNumber, workstation, epoch(started), StoredWeight(highestWeight)});
    query.open();
    query.first();
    return query.text(QStringLiteral("CROSSINGNO")).toLongLong();
}

void CrossingStore::update(qint64 number, double highestWeight,
                           std::optional<double> highestStableWeight)
{
    // A missing stable weight is bound as NULL and clears the column.
    m_database.execute(
        QStringLiteral("UPDATE %1 SET %2 = ?::numeric, %3 = ?::numeric WHERE %4 = ?")
            .arg(crossings(), q("HIGHESTWEIGHT"), q("HIGHESTSTABLEWEIGHT"), q("CROSSINGNO")),
        {StoredWeight(highestWeight), optionalWeight(highestStableWeight), number});
}

void CrossingStore::end(qint64 number, const QDateTime& ended, double highestWeight,
                        std::optional<double> highestStableWeight, bool interrupted)
{
    // The status is chosen here, so only end() and insertEnded() ever write Ended or Interrupted.
    m_database.execute(
        QStringLiteral("UPDATE %1 SET %2 = %3, %4 = ?::numeric, %5 = ?::numeric, %6 = ? WHERE %7 "
                       "= ?")
            .arg(crossings(), q("ENDED"), fromEpoch(), q("HIGHESTWEIGHT"), q("HIGHESTSTABLEWEIGHT"),
                 q("STATUS"), q("CROSSINGNO")),
        {epoch(ended), StoredWeight(highestWeight), optionalWeight(highestStableWeight),
         interrupted ? CrossingStatus::Interrupted : CrossingStatus::Ended, number});
}

qint64 CrossingStore::insertEnded(int scaleNumber, const QString& workstation,
                                  const QDateTime& started, const QDateTime& ended,
                                  double highestWeight, std::optional<double> highestStableWeight,
                                  bool interrupted)
{
    SqlQuery query(m_database.connectionName(), QStringLiteral("crossingInsert"));
    // %9 appears twice, so the start and end times each get their own placeholder, bound in that
    // order.
    query.setSql(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8) VALUES (?, ?, %9, %9, "
                                "?::numeric, ?::numeric, ?) RETURNING %10")
                     .arg(crossings(), q("SCALENO"), q("WORKSTATION"), q("STARTED"), q("ENDED"),
                          q("HIGHESTWEIGHT"), q("HIGHESTSTABLEWEIGHT"), q("STATUS"), fromEpoch(),
                          q("CROSSINGNO")),
                 {scaleNumber, workstation, epoch(started), epoch(ended),
                  StoredWeight(highestWeight), optionalWeight(highestStableWeight),
                  interrupted ? CrossingStatus::Interrupted : CrossingStatus::Ended});
    query.open();
    query.first();
    return query.text(QStringLiteral("CROSSINGNO")).toLongLong();
}

void CrossingStore::linkTicket(qint64 number, const QString& ticketNo, const QDateTime& saved)
{
    // A link that already exists stays as it is, keeping its first SAVED time.
    m_database.execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, %5) ON CONFLICT "
                                      "DO NOTHING")
                           .arg(links(), q("CROSSINGNO"), q("TICKETNO"), q("SAVED"), fromEpoch()),
                       {number, ticketNo, epoch(saved)});
}

int CrossingStore::closeLeftOpen(const QString& workstation)
{
    SqlQuery query(m_database.connectionName(), QStringLiteral("crossingsLeftOpen"));
    // The update runs inside a CTE so the same statement can count the rows it closed. Each row's
    // end time is set to its start, so nothing after the start is claimed as known.
    query.setSql(QStringLiteral("WITH closed AS (UPDATE %1 SET %2 = '%3', %4 = %5 WHERE %6 = ? AND "
                                "%2 = '%7' RETURNING 1) SELECT count(*) AS closed FROM closed")
                     .arg(crossings(), q("STATUS"), CrossingStatus::Interrupted, q("ENDED"),
                          q("STARTED"), q("WORKSTATION"), CrossingStatus::Open),
                 {workstation});
    query.open();
    query.first();
    return query.text(QStringLiteral("closed")).toInt();
}

std::vector<CrossingRecord> CrossingStore::read(const CrossingFilter& filter)
{
    // Bound in placeholder order: the select list's unweighed condition takes now first, then the
    // WHERE clause takes from and to.
    QVariantList values{epoch(filter.now), epoch(filter.from), epoch(filter.to)};
    QString statement =
        QStringLiteral("SELECT c.%1, c.%2, c.%3, %4 AS started, %5 AS ended, c.%6, c.%7, c.%8, "
                       "%9 AS unweighed, (SELECT string_agg(t.%10, ' ' ORDER BY t.%11, t.%10) FROM "
                       "%12 t WHERE t.%1 = c.%1) AS tickets FROM %13 c WHERE c.%14 >= %15 AND "
                       "c.%14 < %15")
            .arg(q("CROSSINGNO"), q("SCALENO"), q("WORKSTATION"), toEpoch("STARTED"),
                 toEpoch("ENDED"), q("HIGHESTWEIGHT"), q("HIGHESTSTABLEWEIGHT"), q("STATUS"),
                 unweighedCondition())
            .arg(q("TICKETNO"), q("SAVED"), links(), crossings(), q("STARTED"), fromEpoch());
    if (filter.unweighedOnly) {
        // The added condition brings its own placeholder, so a second now is bound after to.
        statement += QStringLiteral(" AND ") + unweighedCondition();
        values.append(epoch(filter.now));
    }
    statement += QStringLiteral(" ORDER BY c.%1, c.%2").arg(q("STARTED"), q("CROSSINGNO"));
    SqlQuery query(m_database.connectionName(), QStringLiteral("crossingsRead"));
    query.setSql(statement, values);
    query.open();
    std::vector<CrossingRecord> records;
    records.reserve(static_cast<size_t>(query.recordCount()));
    for (query.first(); !query.eof(); query.next()) {
        CrossingRecord record;
        record.number = query.text(QStringLiteral("CROSSINGNO")).toLongLong();
        record.scaleNumber = query.text(QStringLiteral("SCALENO")).toInt();
        record.workstation = query.text(QStringLiteral("WORKSTATION"));
        record.started = localTime(query.text(QStringLiteral("started")));
        record.ended = localTime(query.text(QStringLiteral("ended")));
        record.highestWeight = query.text(QStringLiteral("HIGHESTWEIGHT"));
        record.highestStableWeight = query.text(QStringLiteral("HIGHESTSTABLEWEIGHT"));
        record.status = query.text(QStringLiteral("STATUS"));
        record.unweighed = query.text(QStringLiteral("unweighed")) == QLatin1String("true");
        const QString tickets = query.text(QStringLiteral("tickets"));
        // Splitting an empty text would give one empty entry, so a crossing without tickets gets
        // an empty list instead.
        record.tickets = tickets.isEmpty() ? QStringList() : tickets.split(QLatin1Char(' '));
        records.push_back(std::move(record));
    }
    return records;
}

int CrossingStore::countUnweighed(const QDateTime& from, const QDateTime& to, const QDateTime& now)
{
    SqlQuery query(m_database.connectionName(), QStringLiteral("crossingsUnweighed"));
    // Here the condition comes last, so now is bound after from and to.
    query.setSql(QStringLiteral("SELECT count(*) AS unweighed FROM %1 c WHERE c.%2 >= %3 AND c.%2 "
                                "< %3 AND %4")
                     .arg(crossings(), q("STARTED"), fromEpoch(), unweighedCondition()),
                 {epoch(from), epoch(to), epoch(now)});
    query.open();
    query.first();
    return query.text(QStringLiteral("unweighed")).toInt();
}

} // namespace kv
