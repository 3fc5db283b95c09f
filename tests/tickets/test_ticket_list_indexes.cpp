// The ticket list's search and sort indexes: they change no result, the
// server really uses them, and a role that may not build them is told in the log.
#include "config/settings.h"
#include "db/database.h"
#include "db/list_index_builder.h"
#include "db/list_indexes.h"
#include "db/sql_query.h"
#include "support/db_fixture.h"
#include "tickets/ticket_list_model.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>

using namespace kv;

namespace {

// Fixture that loads 450 varied tickets before each test. Its helpers build the list indexes, read
// the list the way the operator sees it, check whether an index exists and read a query plan.
// Settings is reset in both SetUp and TearDown, so no test inherits settings another test changed.
class ListIndexes : public kvtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // The rows inserted next cover every case. For example, n = 1 gives TICKETNO '000001',
        // DATE '20250126' (37 days after 2024-12-20), REGO 'ABC1', CLIENTNAME 'Client 1', GOODS
        // 'SAND', and NET '7919' as text beside NUMNET 7919 as a number. n = 300 and 301 put a
        // literal % and _ in CUSTOM1, and every 11th CLIENTNAME is NULL.
        Settings = SettingsRecord{};
        // Mixed case, NULLs, dates across years, numbers of different lengths.
        db().execute(QStringLiteral(
            "INSERT INTO \"Tickets\" (\"TICKETNO\", \"DATE\", \"REGO\", \"CLIENTNAME\", "
            "\"GOODS\", \"NET\", \"NUMNET\", \"CUSTOM1\") "
            "SELECT lpad(n::text, 6, '0'), "
            "to_char(date '2024-12-20' + (n * 37) % 400, 'YYYYMMDD'), "
            "CASE WHEN n % 3 = 0 THEN 'abc' ELSE 'ABC' END || (n % 17), "
            "CASE WHEN n % 11 = 0 THEN NULL ELSE 'Client ' || (n % 7) END, "
            "CASE WHEN n % 2 = 0 THEN 'Gravel' ELSE 'SAND' END, "
            "((n * 7919) % 30000)::text, (n * 7919) % 30000, "
            "CASE WHEN n = 300 THEN '50% off' WHEN n = 301 THEN 'a_b' ELSE 'Order ' || n END "
            "FROM generate_series(1, 450) AS n"));
    }

    void TearDown() override
    {
        // Reset before the base TearDown, so the next test starts from a default record whatever
        // this test changed.
        Settings = SettingsRecord{};
        DbFixture::TearDown();
    }

    // Runs the index build on the fixture's own connection. The stop flag stays false, so the
    // build is never asked to stop early.
    ListIndexResult build()
    {
        const std::atomic<bool> stop{false};
        QSqlDatabase connection = db().PgConnection1();
        return BuildListIndexes(connection, stop);
    }

    // Every row of the list as "TICKETNO|field".
    static QStringList listed(TicketListModel& list, const QString& field)
    {
        // Columns are looked up by field name, so the helper does not depend on column positions.
        // Only the rows the model reports through rowCount() are read.
        const int number = list.columnOfField(QStringLiteral("TICKETNO"));
        const int column = list.columnOfField(field);
        QStringList rows;
        for (int row = 0; row < list.rowCount(); ++row) {
            rows.append(list.index(row, number).data().toString() + QLatin1Char('|') +
                        list.index(row, column).data().toString());
        }
        return rows;
    }

    // One search and sort of the list. The field named by shown is listed beside the ticket number
    // for each row.
    struct View
    {
        const char* search;
        const char* sortField; // nullptr: number order
        Qt::SortOrder order;
        const char* shown;
    };

    // One model serves every view in turn. Each view sets both the search text and the sort, so no
    // result depends on the view before it. A null sortField passes column -1, which restores
    // number order.
    std::vector<QStringList> everyView(const std::vector<View>& views)
    {
        TicketListModel list(db());
        list.select(QStringLiteral("Tickets"), Settings);
        std::vector<QStringList> results;
        for (const View& view : views) {
            list.setSearchText(QLatin1String(view.search));
            list.sort(view.sortField == nullptr ? -1
                                                : list.columnOfField(QLatin1String(view.sortField)),
                      view.order);
            results.push_back(listed(list, QLatin1String(view.shown)));
        }
        return results;
    }

    // The extension must exist first, because gin_trgm_ops comes from pg_trgm. The index covers
    // REGO alone, as the earlier search index did.
    void createOldSearchIndex()
    {
        db().execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
        db().execute(QStringLiteral("CREATE INDEX \"Tickets_search_trgm_idx\" ON \"Tickets\" "
                                    "USING gin ((coalesce(\"REGO\"::text, '')) gin_trgm_ops)"));
    }

    bool indexExists(const char* name)
    {
        // The name is double-quoted, so a mixed-case name is looked up as written. to_regclass
        // yields NULL rather than an error for a missing relation, which IS NOT NULL turns into a
        // plain boolean.
        SqlQuery found(db().connectionName(), QStringLiteral("found"));
        found.setSql(QStringLiteral("SELECT to_regclass(?) IS NOT NULL AS there"),
                     {QStringLiteral("\"%1\"").arg(QLatin1String(name))});
        found.open();
        return found.value(QStringLiteral("there")).toBool();
    }

    // The plan of a statement with the ways around an index ruled out, so a
    // tiny table still shows whether an index can serve it at all.
    QString plan(const QString& statement, const QStringList& ruledOut)
    {
        // Each planner setting is switched off for the session. The plan then shows an index only
        // if one can actually serve the statement, even on a table this small.
        for (const QString& setting : ruledOut) {
            db().execute(QStringLiteral("SET %1 = off").arg(setting));
        }
        SqlQuery explain(db().connectionName(), QStringLiteral("explain"));
        explain.setSql(QStringLiteral("EXPLAIN ") + statement);
        explain.open();
        QStringList lines;
        // EXPLAIN returns one plan line per row in a single column, so the lines are gathered by
        // the first field name.
        for (explain.first(); !explain.eof(); explain.next()) {
            lines.append(explain.text(explain.fieldName(0)));
        }
        // The settings are reset afterwards, so later statements on the same session are planned
        // normally again.
        for (const QString& setting : ruledOut) {
            db().execute(QStringLiteral("RESET %1").arg(setting));
        }
        return lines.join(QLatin1Char('\n'));
    }
};

TEST_F(ListIndexes, SearchesAndSortsFindTheSameRowsInTheSameOrderWithTheIndexes)
{
    // Views 3 and 4 search for literal wildcard characters, view 12 matches nothing, and views 6
    // and 7 sort REGO both ways for the reversal check below.
    const std::vector<View> views{
        {"", nullptr, Qt::AscendingOrder, "REGO"},
        {"abc1", nullptr, Qt::AscendingOrder, "REGO"},
        {"client 3", "NUMNET", Qt::DescendingOrder, "CLIENTNAME"},
        {"50%", nullptr, Qt::AscendingOrder, "CUSTOM1"},
        {"a_b", nullptr, Qt::AscendingOrder, "CUSTOM1"},
        {"2025", "DATE", Qt::AscendingOrder, "DATE"},
        {"", "REGO", Qt::AscendingOrder, "REGO"},
        {"", "REGO", Qt::DescendingOrder, "REGO"},
        {"", "CLIENTNAME", Qt::AscendingOrder, "CLIENTNAME"},
        {"", "CLIENTNAME", Qt::DescendingOrder, "CLIENTNAME"},
        {"", "NET", Qt::DescendingOrder, "NET"},
        {"", "DATE", Qt::DescendingOrder, "DATE"},
        {"zzz", "DATE", Qt::AscendingOrder, "DATE"},
    };
    // Read before the build, so any difference afterwards can come only from the indexes.
    const std::vector<QStringList> before = everyView(views);
    const ListIndexResult result = build();
    // An empty report means no statement failed. The count that follows shows every list index was
    // created on this database.
    EXPECT_TRUE(ListIndexReport(result).isEmpty()) << ListIndexReport(result).toStdString();
    EXPECT_EQ(result.created.size(), static_cast<qsizetype>(TicketListIndexes().size()));
    const std::vector<QStringList> after = everyView(views);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
        EXPECT_EQ(before[i], after[i]) << views[i].search << " / " << views[i].shown;
    }
    // What the searches and sorts above must have found, seen without the list.
    EXPECT_EQ(after[3], QStringList({"000300|50% off"}));
    EXPECT_EQ(after[4], QStringList({"000301|a_b"}));
    EXPECT_TRUE(after[12].isEmpty());
    // Ties of a descending sort come in the exact reverse of the ascending order.
    QStringList reversed = after[6];
    // REGO values repeat (for example 'ABC1' for several n), so this fails unless ties are broken
    // the same way in both directions.
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(after[7], reversed);

    // A second run finds nothing to do.
    EXPECT_TRUE(build().created.isEmpty());
}

// Dates run from 2024-12-20 (n = 400, offset 0) to 2026-01-23 (offset 399). Text order and date
// order therefore meet only because the format is YYYYMMDD.
TEST_F(ListIndexes, DatesSortByDateAcrossYearsAndEveryPageFollowsTheOrder)
{
    TicketListModel list(db());
    list.select(QStringLiteral("Tickets"), Settings);
    build();
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        list.sort(list.columnOfField(QStringLiteral("DATE")), order);
        const QStringList rows = listed(list, QStringLiteral("DATE"));
        // All 450 rows must be present, so the order check below covers every page.
        ASSERT_EQ(rows.size(), 450);
        QDate previous;
        for (int row = 0; row < rows.size(); ++row) {
            const QDate date = QDate::fromString(rows[row].section(QLatin1Char('|'), 1),
                                                 QStringLiteral("yyyyMMdd"));
            ASSERT_TRUE(date.isValid()) << rows[row].toStdString();
            // The first row has no valid previous date and is only checked for validity.
            if (previous.isValid()) {
                ASSERT_TRUE(order == Qt::AscendingOrder ? previous <= date : previous >= date)
                    << row << ": " << rows[row].toStdString();
            }
            previous = date;
        }
        // The dates span two years: text order and date order meet here only if right.
        EXPECT_NE(rows.front().section(QLatin1Char('|'), 1).left(4),
                  rows.back().section(QLatin1Char('|'), 1).left(4));
    }
}

TEST_F(ListIndexes, TheServerCanServeEverySearchAndSortFromAnIndex)
{
    build();
    const std::vector<ListColumn> columns = TicketListColumns();
    const QString table = QStringLiteral("\"Tickets\"");
    // Every column, and every column but the one the list is sorted by.
    for (const std::size_t leftOut : {columns.size(), std::size_t{3}, std::size_t{16}}) {
        std::vector<ListColumn> searched = columns;
        if (leftOut < searched.size()) {
            searched.erase(searched.begin() + static_cast<std::ptrdiff_t>(leftOut));
        }
        QString condition = SearchCondition(searched);
        // Each placeholder becomes a literal pattern, so EXPLAIN receives a complete statement
        // with nothing left to bind.
        condition.replace(QLatin1Char('?'), QStringLiteral("'%abc%'"));
        const QString shown =
            plan(QStringLiteral("SELECT serial FROM %1 WHERE %2").arg(table, condition),
                 {QStringLiteral("enable_seqscan")});
        // Each searched column must appear as its own bitmap scan of the one trigram index, so the
        // count equals the number of columns searched.
        EXPECT_EQ(shown.count(QStringLiteral("Bitmap Index Scan on \"Tickets_columns_trgm_idx\"")),
                  static_cast<qsizetype>(searched.size()))
            << shown.toStdString();
    }
    for (const ListColumn& column : columns) {
        for (const bool ascending : {true, false}) {
            const QString statement =
                QStringLiteral("SELECT * FROM %1 WHERE \"TICKETNO\" >= '' ORDER BY %2 LIMIT 200")
                    .arg(table, SortTerms(column, ascending).join(QLatin1Char(',')));
            // With sequential scans, sorts and bitmap scans all ruled out, only an index scan in
            // the requested order can produce the rows. The check then demands the column's own
            // sort index and no Sort node.
            const QString shown =
                plan(statement, {QStringLiteral("enable_seqscan"), QStringLiteral("enable_sort"),
                                 QStringLiteral("enable_bitmapscan")});
            EXPECT_TRUE(shown.contains(QStringLiteral("Index Scan")) &&
                        shown.contains(QStringLiteral("Tickets_%1_sort_idx").arg(column.name)) &&
                        !shown.contains(QStringLiteral("Sort")))
                << column.name.toStdString() << (ascending ? " asc\n" : " desc\n")
                << shown.toStdString();
        }
    }
}

// The trigram index of an earlier version only slows saves down: it goes as
// the new one comes (a role that may not drop it is told: below).
TEST_F(ListIndexes, TheOldSearchIndexMakesWayForItsSuccessor)
{
    createOldSearchIndex();
    const ListIndexResult result = build();
    EXPECT_TRUE(result.created.contains(QStringLiteral("Tickets_columns_trgm_idx")));
    // Exactly the old index is dropped, and no other.
    EXPECT_EQ(result.dropped, QStringList({"Tickets_search_trgm_idx"}));
    EXPECT_FALSE(indexExists("Tickets_search_trgm_idx"));
    EXPECT_TRUE(indexExists("Tickets_columns_trgm_idx"));
    EXPECT_TRUE(ListIndexReport(result).isEmpty()) << ListIndexReport(result).toStdString();
}

TEST_F(ListIndexes, AnInterruptedBuildIsRedoneAndABuildUnderWayIsLeftToItsWorkstation)
{
    // Building first means every index exists, so marking one invalid below leaves just that one
    // to redo.
    build();
    // What a build cut short leaves: an index the server does not use.
    db().execute(QStringLiteral("UPDATE pg_catalog.pg_index SET indisvalid = false WHERE "
                                "indexrelid = ?::regclass"),
                 {QStringLiteral("\"Tickets_NET_sort_idx\"")});
    // A second session holds the build's advisory lock, so the next build must see another build
    // under way. It then creates nothing, even though an index is invalid.
    const std::unique_ptr<Database> other = openSecondConnection();
    SqlQuery lock(other->connectionName(), QStringLiteral("lock"));
    lock.setSql(QStringLiteral("SELECT pg_catalog.pg_advisory_lock(?)"), {ListIndexBuildLockKey});
    lock.open();
    const ListIndexResult waiting = build();
    EXPECT_TRUE(waiting.leftToAnother);
    EXPECT_TRUE(waiting.created.isEmpty());
    // Let go at once: a closed session's locks go only when the server has ended it.
    lock.setSql(QStringLiteral("SELECT pg_catalog.pg_advisory_unlock(?)"), {ListIndexBuildLockKey});
    lock.open();
    lock.close();
    other->close();

    // Only the invalid index is rebuilt.
    const ListIndexResult redone = build();
    EXPECT_EQ(redone.created, QStringList({"Tickets_NET_sort_idx"}));
    SqlQuery valid(db().connectionName(), QStringLiteral("valid"));
    // A count of 1 shows the invalid index was replaced, not joined by a second index of the same
    // name.
    valid.setSql(QStringLiteral("SELECT bool_and(indisvalid) AS v, count(*) AS n FROM "
                                "pg_catalog.pg_index WHERE indexrelid = ?::regclass"),
                 {QStringLiteral("\"Tickets_NET_sort_idx\"")});
    valid.open();
    EXPECT_TRUE(valid.value(QStringLiteral("v")).toBool());
    EXPECT_EQ(valid.value(QStringLiteral("n")).toInt(), 1);
}

TEST_F(ListIndexes, ABuilderEndedAtOnceIsCompletedByTheNextStart)
{
    // The program ending right after its start stops its builder, wherever it was.
    {
        // The builder goes out of scope right after start(), so it is destroyed while its work may
        // still be running.
        ListIndexBuilder builder(server().parameters(databaseName()));
        builder.start();
    }
    ListIndexBuilder next(server().parameters(databaseName()));
    next.start();
    // wait() makes the result and the catalog below final before they are read.
    next.wait();
    EXPECT_TRUE(ListIndexReport(next.result()).isEmpty())
        << ListIndexReport(next.result()).toStdString();
    SqlQuery indexes(db().connectionName(), QStringLiteral("indexes"));
    // All indexes on Tickets, split by validity, so a half-built index left by the first builder
    // would show as invalid.
    indexes.setSql(QStringLiteral("SELECT count(*) FILTER (WHERE indisvalid) AS valid, "
                                  "count(*) FILTER (WHERE NOT indisvalid) AS invalid "
                                  "FROM pg_catalog.pg_index WHERE indrelid = ?::regclass"),
                   {QStringLiteral("\"Tickets\"")});
    indexes.open();
    EXPECT_EQ(indexes.value(QStringLiteral("invalid")).toInt(), 0);
    // The list's own, the program's other indexes and the row key.
    EXPECT_EQ(indexes.value(QStringLiteral("valid")).toInt(),
              static_cast<int>(TicketListIndexes().size()) + 6 + 1);
}

TEST_F(ListIndexes, ARoleThatMayNotBuildThemIsToldWhatAnOwnerCanRun)
{
    // Dropping first lets CREATE ROLE succeed even if the role already exists.
    admin().execute(QStringLiteral("DROP ROLE IF EXISTS kvlister"));
    admin().execute(QStringLiteral("CREATE ROLE kvlister LOGIN PASSWORD 'lister-pw'"));
    // The role may only read, so every CREATE and DROP it attempts is refused.
    db().execute(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO kvlister"));
    // The connection lives in an inner scope so that it is destroyed before removeDatabase. Qt
    // expects no QSqlDatabase copy of a connection to remain when it is removed.
    const auto buildAsLister = [this] {
        ListIndexResult result;
        {
            QSqlDatabase lister =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("lister"));
            lister.setHostName(server().host);
            lister.setPort(server().port);
            lister.setDatabaseName(databaseName());
            lister.setUserName(QStringLiteral("kvlister"));
            lister.setPassword(QStringLiteral("lister-pw"));
            EXPECT_TRUE(lister.open());
            const std::atomic<bool> stop{false};
            result = BuildListIndexes(lister, stop);
            lister.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("lister"));
        return result;
    };
    const ListIndexResult result = buildAsLister();
    EXPECT_TRUE(result.created.isEmpty());
    // pg_trgm cannot be created by this role, and the server's refusal text is kept.
    EXPECT_TRUE(result.extensionRefusal.contains(QStringLiteral("permission denied")))
        << result.extensionRefusal.toStdString();
    // Every sort index is named with the statement that adds it.
    EXPECT_EQ(result.failedStatements.size(),
              static_cast<qsizetype>(TicketListIndexes().size() - 1));
    // The report holds, for each refusal, the statement an owner can run instead, ending in a
    // semicolon so it can be pasted as it stands.
    const QString report = ListIndexReport(result);
    EXPECT_TRUE(report.contains(QStringLiteral("CREATE EXTENSION pg_trgm;")));
    EXPECT_TRUE(report.contains(QStringLiteral("must be owner of table")));
    EXPECT_TRUE(report.contains(
        QStringLiteral("CREATE INDEX CONCURRENTLY \"Tickets_NUMNET_sort_idx\" ON \"Tickets\" "
                       "(\"NUMNET\",\"serial\");")))
        << report.toStdString();

    // Nor may it drop the index of an earlier version; an owner is shown how.
    createOldSearchIndex();
    const ListIndexResult again = buildAsLister();
    EXPECT_TRUE(again.dropped.isEmpty());
    // The drop an owner would run is recorded verbatim. The next checks show it is reported and
    // the index is still there.
    EXPECT_EQ(again.failedDrops,
              QStringList({"DROP INDEX CONCURRENTLY IF EXISTS \"Tickets_search_trgm_idx\";"}));
    EXPECT_TRUE(ListIndexReport(again).contains(again.failedDrops.front()));
    EXPECT_TRUE(indexExists("Tickets_search_trgm_idx"));
    // The role still holds the SELECT grants, and DROP OWNED BY removes them so that DROP ROLE can
    // succeed.
    db().execute(QStringLiteral("DROP OWNED BY kvlister"));
    admin().execute(QStringLiteral("DROP ROLE kvlister"));
}

} // namespace
