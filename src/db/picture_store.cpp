/*
 * Keeps truck pictures in one table, each tied to a ticket or to a crossing. The create function
 * makes the table with its checks and indexes. addForTicket and addForCrossing both go through
 * add, which inserts a row and returns the new number. ofTicket and ofCrossing both go through
 * read, which filters on one owner column. removeOlderThan deletes by the server's clock and
 * records an audit event in the same transaction. Identifiers are quoted through q, table and
 * index, and values are always bound.
 */
#include "picture_store.h"

#include "audit_recorder.h"
#include "audit_schema.h"
#include "database.h"
#include "quote_identifier.h"
#include "schema.h"
#include "sql_query.h"

namespace kv {

namespace {

// Quotes a fixed column name such as NUMBER.
QString q(const char* name)
{
    return QuoteIdentifier(QLatin1String(name));
}

QString table()
{
    return QuoteIdentifier(PicturesTable);
}

// The table name plus a suffix, for example "Pictures_TICKETNO", before quoting. It also names the
// KEY and OWNER constraints.
QString index(const char* suffix)
{
    return QuoteIdentifier(PicturesTable + QLatin1Char('_') + QLatin1String(suffix));
}

} // namespace

bool CreateMissingPictureTable(Database& database)
{
    // Only the table's name is checked, so an existing table of that name is left as it is,
    // whatever its columns.
    if (ExistingTables(database).contains(PicturesTable)) {
        return false;
    }
    // A picture belongs to a ticket or to a crossing, never to both or neither.
    database.execute(
        QStringLiteral("CREATE TABLE %1(%2 bigserial NOT NULL, %3 timestamp with time zone NOT "
                       "NULL DEFAULT now(), %4 smallint NOT NULL CHECK (%4 BETWEEN 1 AND 2), "
                       "%5 character varying(6), %6 bigint, %7 bytea NOT NULL, "
                       "CONSTRAINT %8 PRIMARY KEY (%2), "
                       "CONSTRAINT %9 CHECK ((%5 IS NULL) <> (%6 IS NULL)))")
            .arg(table(), q("NUMBER"), q("TAKEN"), q("SCALE"), q("TICKETNO"), q("CROSSINGNO"),
                 q("JPEG"), index("KEY"), index("OWNER")));
    // The two owner indexes serve the lookups in read. The TAKEN index serves the cut-off
    // comparison in removeOlderThan.
    database.execute(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                         .arg(index("TICKETNO"), table(), q("TICKETNO")));
    database.execute(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                         .arg(index("CROSSINGNO"), table(), q("CROSSINGNO")));
    database.execute(
        QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(index("TAKEN"), table(), q("TAKEN")));
    return true;
}

PictureStore::PictureStore(Database& database) : m_database(database) {}

qint64 PictureStore::addForTicket(const QString& ticketNo, int scaleNumber, const QByteArray& jpeg)
{
    // An invalid variant goes to the server as NULL.
    return add(ticketNo, QVariant(), scaleNumber, jpeg);
}

qint64 PictureStore::addForCrossing(qint64 crossingNo, int scaleNumber, const QByteArray& jpeg)
{
    // Wrapped as qlonglong so that it binds as a 64-bit integer.
    return add(QVariant(), QVariant::fromValue<qlonglong>(crossingNo), scaleNumber, jpeg);
}

// The bound values follow the column order SCALE, TICKETNO, CROSSINGNO, JPEG. RETURNING hands back
// the bigserial number without a second query. A row with both owners or neither is refused by the
// OWNER check.
qint64 PictureStore::add(const QVariant& ticketNo, const QVariant& crossingNo, int scaleNumber,
                         const QByteArray& jpeg)
{
    SqlQuery query(m_database.connectionName(), QStringLiteral("pictureAdd"));
    query.setSql(
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, ?) RETURNING %6")
            .arg(table(), q("SCALE"), q("TICKETNO"), q("CROSSINGNO"), q("JPEG"), q("NUMBER")),
        {scaleNumber, ticketNo, crossingNo, jpeg});
    query.open();
    // An INSERT with RETURNING gives exactly one row when it succeeds.
    query.first();
    return query.value(QStringLiteral("NUMBER")).toLongLong();
}

std::vector<Picture> PictureStore::ofTicket(const QString& ticketNo)
{
    return read(QStringLiteral("TICKETNO"), ticketNo);
}

std::vector<Picture> PictureStore::ofCrossing(qint64 crossingNo)
{
    return read(QStringLiteral("CROSSINGNO"), QVariant::fromValue<qlonglong>(crossingNo));
}

// Both callers pass a fixed column name, either TICKETNO or CROSSINGNO. Rows come ordered by TAKEN
// and then by NUMBER, so pictures with the same time stay in number order.
std::vector<Picture> PictureStore::read(const QString& column, const QVariant& value)
{
    SqlQuery query(m_database.connectionName(), QStringLiteral("pictures"));
    query.setSql(
        QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 WHERE %8 = ? ORDER BY %2, %1")
            .arg(q("NUMBER"), q("TAKEN"), q("SCALE"), q("TICKETNO"), q("CROSSINGNO"), q("JPEG"),
                 table(), QuoteIdentifier(column)),
        {value});
    query.open();
    std::vector<Picture> pictures;
    for (query.first(); !query.eof(); query.next()) {
        Picture picture;
        picture.number = query.value(QStringLiteral("NUMBER")).toLongLong();
        picture.taken = query.value(QStringLiteral("TAKEN")).toDateTime();
        picture.scaleNumber = query.value(QStringLiteral("SCALE")).toInt();
        picture.ticketNo = query.text(QStringLiteral("TICKETNO"));
        const QVariant crossing = query.value(QStringLiteral("CROSSINGNO"));
        // A NULL crossing leaves the optional empty, so a ticket's picture is never read as
        // crossing 0.
        if (!crossing.isNull()) {
            picture.crossingNo = crossing.toLongLong();
        }
        // Every matching picture's full JPEG is read into memory.
        picture.jpeg = query.value(QStringLiteral("JPEG")).toByteArray();
        pictures.push_back(std::move(picture));
    }
    query.close();
    return pictures;
}

PictureRemoval PictureStore::removeOlderThan(int keepDays)
{
    PictureRemoval removal;
    // The recorder is made outside the lambda, but it records inside it, so the audit event
    // commits or rolls back together with the delete.
    AuditRecorder recorder(m_database);
    m_database.inTransaction([&] {
        // The cut-off and the removal on the server's clock, in one statement.
        SqlQuery removed(m_database.connectionName(), QStringLiteral("picturesRemoved"));
        // With keepDays 30, the cut-off is now() minus 30 days. A picture taken exactly at the
        // cut-off stays, because the test is strict. The count is the number of rows the DELETE
        // returned.
        removed.setSql(QStringLiteral("WITH cut AS (SELECT now() - make_interval(days => ?) AS c), "
                                      "gone AS (DELETE FROM %1 USING cut WHERE %2 < cut.c "
                                      "RETURNING 1) SELECT (SELECT c FROM cut) AS %3, "
                                      "(SELECT count(*) FROM gone) AS %4")
                           .arg(table(), q("TAKEN"), q("CUTOFF"), q("COUNT")),
                       {keepDays});
        removed.open();
        removed.first();
        // The cut-off is the server's time, not the workstation's.
        removal.cutOff = removed.value(QStringLiteral("CUTOFF")).toDateTime();
        removal.count = removed.value(QStringLiteral("COUNT")).toInt();
        removed.close();

        // The event stores the cut-off as UTC ISO text and the count as text.
        recorder.record(
            {AuditKind::PicturesRemoved,
             {},
             PicturesTable,
             {},
             AuditJson({{QStringLiteral("cut-off"), removal.cutOff.toUTC().toString(Qt::ISODate)},
                        {QStringLiteral("count"), QString::number(removal.count)}}),
             {}});
    });
    return removal;
}

} // namespace kv
