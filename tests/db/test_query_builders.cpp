/*
 * Exercises the query builders against a database fixture. Rows go in through plain INSERTs on
 * DbFixture's db(); a builder then loads one of the database's shared table queries; and
 * columnValues walks that query from its first row to the end to read one column. The cases cover
 * range bounds and their edge values, order strings, distinct and column-list selections, key
 * ranges, combo lists, the highest key of a range and identifier quoting. Parameterised suites run
 * one ordering check per order string and one round trip per awkward text.
 */
#include "db/db_error.h"
#include "db/query_builders.h"
#include "db/quote_identifier.h"
#include "support/db_fixture.h"

#include <algorithm>

using namespace kv;

namespace {

// Moves the query's cursor from the first row to past the last, so the query is left at eof.
QStringList columnValues(SqlQuery& query, const QString& column)
{
    QStringList values;
    for (query.first(); !query.eof(); query.next()) {
        values.append(query.text(column));
    }
    return values;
}

class QueryBuilders : public kvtest::DbFixture
{
protected:
    // Takes a QVariant so a test can insert a NULL name; the account defaults to an empty string.
    void addClient(const QVariant& name, const QString& account = {})
    {
        db().execute(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\",\"ACCOUNT\") VALUES (?,?)"),
                     {name, account});
    }
    // Dates are YYYYMMDD strings, so text order is date order.
    void addTicket(const QString& number, const QString& date, const QString& time,
                   const QString& rego = {}, const QString& status = {})
    {
        db().execute(
            QStringLiteral(
                "INSERT INTO \"Tickets\" (\"TICKETNO\",\"DATE\",\"TIME\",\"REGO\",\"STATUS\") "
                "VALUES (?,?,?,?,?)"),
            {number, date, time, rego, status});
    }
    int clientCount()
    {
        SqlQuery count(db().connectionName(), QStringLiteral("count"));
        count.setSql(QStringLiteral("SELECT count(*) AS n FROM \"Clients\""));
        count.open();
        return count.value(QStringLiteral("n")).toInt();
    }
};

TEST(QuoteIdentifier, WrapsAndDoublesEmbeddedQuotes)
{
    EXPECT_EQ(QuoteIdentifier(QStringLiteral("Price 1 Desc")), QStringLiteral("\"Price 1 Desc\""));
    EXPECT_EQ(QuoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    // An empty name still quotes to a pair of double quotes.
    EXPECT_EQ(QuoteIdentifier(QString()), QStringLiteral("\"\""));
}

TEST_F(QueryBuilders, ExactLookupFindsANameWithASingleQuote)
{
    addClient(QStringLiteral("O'Brien"));
    addClient(QStringLiteral("O'Briens"));
    addClient(QStringLiteral("OBrien"));
    SqlQuery& clients = db().tbClients();
    // From and to are the same, so only the exact key matches. "O'Briens" lies above the bound,
    // and "OBrien" is another key.
    BuildRangeQuery(clients, QStringLiteral("Clients"), QStringLiteral("NAME"),
                    QStringLiteral("O'Brien"), QStringLiteral("O'Brien"), {}, {});
    EXPECT_EQ(columnValues(clients, QStringLiteral("NAME")),
              QStringList{QStringLiteral("O'Brien")});
}

TEST_F(QueryBuilders, EmptyRangeSelectsOnlyEmptyValues)
{
    addClient(QString(QLatin1String("")), QStringLiteral("E"));
    addClient(QVariant(), QStringLiteral("N")); // NULL never satisfies a range
    addClient(QStringLiteral("a"), QStringLiteral("A"));
    SqlQuery& clients = db().tbClients();
    // Empty from and to select only the empty string: "a" is above the bound, and NULL fails any
    // comparison.
    BuildRangeQuery(clients, QStringLiteral("Clients"), QStringLiteral("NAME"), {}, {}, {}, {});
    EXPECT_EQ(columnValues(clients, QStringLiteral("ACCOUNT")), QStringList{QStringLiteral("E")});
}

// The whole-list fills (from "" to a run of z's) read every row, whatever
// letter a key starts with, in the server's order of the key.
TEST_F(QueryBuilders, WholeListReadsEveryRowWhateverItsFirstLetter)
{
    // Two keys are runs of 15 and 16 z's. They tell an upper bound of z's taken literally from one
    // treated as open.
    const QStringList names{QStringLiteral("Bravo"),           QStringLiteral("alpha"),
                            QStringLiteral("Ökobau AG"),       QStringLiteral("Émile Transport"),
                            QStringLiteral("Жук и сын"),       QStringLiteral("4 Wheel Haul"),
                            QStringLiteral("zzzzzzzzzzzzzzz"), QStringLiteral("zzzzzzzzzzzzzzzz")};
    for (const QString& name : names) {
        addClient(name);
    }
    addClient(QVariant()); // a row without a key is no entry of the list
    SqlQuery check(db().connectionName(), QStringLiteral("check"));
    check.setSql(QStringLiteral(
        "SELECT \"NAME\" FROM \"Clients\" WHERE \"NAME\" IS NOT NULL ORDER BY \"NAME\""));
    check.open();
    const QStringList serverOrder = columnValues(check, QStringLiteral("NAME"));
    ASSERT_EQ(serverOrder.size(), names.size());

    struct Fill
    {
        int zs;
        const char* order;
    };
    // Each fill's upper bound is a run of z's. Taken literally, a bound of 3 or 15 z's would leave
    // out the 16-z key, yet all eight keys come back. Order "" and "A" ask for ascending, "D" for
    // descending.
    for (const Fill& fill : {Fill{3, ""}, Fill{15, ""}, Fill{17, "A"}, Fill{20, "D"}}) {
        SCOPED_TRACE(fill.zs);
        SqlQuery& clients = db().tbClients();
        BuildRangeQuery(clients, QStringLiteral("Clients"), QStringLiteral("NAME"), {},
                        QString(fill.zs, QLatin1Char('z')), QLatin1String(fill.order), {});
        // The expectation is the server's own order of the keys, reversed for "D", so the test
        // does not depend on the collation.
        QStringList expected = serverOrder;
        if (QLatin1String(fill.order) == QLatin1String("D")) {
            std::reverse(expected.begin(), expected.end());
        }
        EXPECT_EQ(columnValues(clients, QStringLiteral("NAME")), expected);
    }
    // A key range that is not a run of z's keeps its upper bound, and an exact
    // lookup of a key made of z's finds only that key.
    SqlQuery& clients = db().tbClients();
    // "B" to "Bz" is not a run of z's, so it keeps its bound and returns only "Bravo".
    BuildRangeQuery(clients, QStringLiteral("Clients"), QStringLiteral("NAME"), QStringLiteral("B"),
                    QStringLiteral("Bz"), {}, {});
    EXPECT_EQ(columnValues(clients, QStringLiteral("NAME")), QStringList{QStringLiteral("Bravo")});
    // With equal bounds this is an exact lookup: it finds the 15-z key and not the 16-z one.
    BuildRangeQuery(clients, QStringLiteral("Clients"), QStringLiteral("NAME"),
                    QStringLiteral("zzzzzzzzzzzzzzz"), QStringLiteral("zzzzzzzzzzzzzzz"), {}, {});
    EXPECT_EQ(columnValues(clients, QStringLiteral("NAME")),
              QStringList{QStringLiteral("zzzzzzzzzzzzzzz")});
    // Every client has an empty account. The empty key with a NAME range up to "zzz" therefore
    // counts the eight named rows and skips the NULL one.
    BuildKeyRangeQuery(clients, QStringLiteral("Clients"), QStringLiteral("ACCOUNT"), QString(),
                       QStringLiteral("NAME"), QString(), QStringLiteral("zzz"), {});
    EXPECT_EQ(clients.recordCount(), names.size());
}

// One ordering case: the order string given to BuildRangeQuery and what comes back.
struct OrderCase
{
    const char* order;
    const char* column;   // the column whose values are compared
    QStringList expected; // empty: any order, four rows
};

class RangeOrder : public QueryBuilders, public ::testing::WithParamInterface<OrderCase>
{
};

TEST_P(RangeOrder, OrdersAsAsked)
{
    addTicket(QStringLiteral("T1"), QStringLiteral("20240102"), QStringLiteral("10:00:00"));
    addTicket(QStringLiteral("T2"), QStringLiteral("20240101"), QStringLiteral("12:00:00"));
    addTicket(QStringLiteral("T3"), QStringLiteral("20240101"), QStringLiteral("09:00:00"));
    addTicket(QStringLiteral("T4"), QStringLiteral("20240102"), QStringLiteral("08:00:00"));
    // Dated 20240103, above the range's upper bound of 20240102.
    addTicket(QStringLiteral("T5"), QStringLiteral("20240103"),
              QStringLiteral("08:00:00")); // out of range
    SqlQuery& tickets = db().tbTickets();
    BuildRangeQuery(tickets, QStringLiteral("Tickets"), QStringLiteral("DATE"),
                    QStringLiteral("20240101"), QStringLiteral("20240102"),
                    QString::fromLatin1(GetParam().order), {});
    const QStringList values = columnValues(tickets, QString::fromLatin1(GetParam().column));
    // NIL gives no defined order, so only the count of 4 is checked.
    if (GetParam().expected.isEmpty()) {
        EXPECT_EQ(values.size(), 4);
    } else {
        EXPECT_EQ(values, GetParam().expected);
    }
}

const QStringList earlyFirst{"20240101", "20240101", "20240102", "20240102"};
const QStringList lateFirst{"20240102", "20240102", "20240101", "20240101"};

// "DATE,TIME" gives T3 (0101 09:00), T2 (0101 12:00), T4 (0102 08:00), T1 (0102 10:00).
// "TIME,DATE" gives T4, T3, T1, T2 by time alone. A "D" after a name orders that name descending,
// as "DATE,D" shows.
INSTANTIATE_TEST_SUITE_P(
    Orders, RangeOrder,
    ::testing::Values(OrderCase{"", "DATE", earlyFirst}, OrderCase{"A", "DATE", earlyFirst},
                      OrderCase{"D", "DATE", lateFirst}, OrderCase{"NIL", "DATE", {}},
                      OrderCase{"DATE,TIME", "TICKETNO", {"T3", "T2", "T4", "T1"}},
                      OrderCase{"TIME,DATE", "TICKETNO", {"T4", "T3", "T1", "T2"}},
                      OrderCase{"DATE,D", "DATE", lateFirst},
                      OrderCase{"DATE,TIME,TICKETNO", "TICKETNO", {"T3", "T2", "T4", "T1"}},
                      // The descending mark of a second name "D" lands on the last name.
                      OrderCase{"DATE,D,TIME", "TICKETNO", {"T2", "T3", "T1", "T4"}}));

TEST_F(QueryBuilders, DistinctListsEachValueOnceWithoutTheKey)
{
    addTicket(QStringLiteral("1"), QStringLiteral("20240102"), {});
    addTicket(QStringLiteral("2"), QStringLiteral("20240101"), {});
    addTicket(QStringLiteral("3"), QStringLiteral("20240102"), {});
    SqlQuery& tickets = db().tbTickets();
    // "2" to "3" takes every date, since each starts with "2" and sorts below "3".
    BuildRangeQuery(tickets, QStringLiteral("Tickets"), QStringLiteral("DATE"), QStringLiteral("2"),
                    QStringLiteral("3"), QStringLiteral("DISTINCT"), {});
    // DISTINCT returns only the key column, without serial, so the rows cannot be written back.
    EXPECT_EQ(tickets.fieldNames(), QStringList{QStringLiteral("DATE")});
    EXPECT_EQ(columnValues(tickets, QStringLiteral("DATE")),
              (QStringList{QStringLiteral("20240101"), QStringLiteral("20240102")}));
    EXPECT_FALSE(tickets.canWriteBack());
}

TEST_F(QueryBuilders, ColumnListSelectsThoseColumnsAndTheKey)
{
    addClient(QStringLiteral("Acme"), QStringLiteral("A1"));
    SqlQuery& clients = db().tbClients();
    BuildRangeQuery(clients, QStringLiteral("Clients"), QStringLiteral("NAME"), QStringLiteral("A"),
                    QStringLiteral("B"), {}, QStringLiteral("ACCOUNT,NAME"));
    // The serial key is added after the named columns but hidden from the grid model.
    EXPECT_EQ(clients.fieldNames(), (QStringList{QStringLiteral("ACCOUNT"), QStringLiteral("NAME"),
                                                 QStringLiteral("serial")}));
    EXPECT_EQ(clients.model()->columnCount(), 2); // the key stays out of grids

    // 499 named columns plus the key make 500 fields, which is accepted. One more named column is
    // refused with DbError.
    const QString names499 = QStringList(499, QStringLiteral("NAME")).join(QLatin1Char(','));
    BuildRangeQuery(clients, QStringLiteral("Clients"), QStringLiteral("NAME"), QStringLiteral("A"),
                    QStringLiteral("B"), {}, names499);
    EXPECT_EQ(clients.fieldCount(), 500);
    const QString names500 = names499 + QStringLiteral(",NAME");
    EXPECT_THROW(BuildRangeQuery(clients, QStringLiteral("Clients"), QStringLiteral("NAME"),
                                 QStringLiteral("A"), QStringLiteral("B"), {}, names500),
                 DbError);
}

TEST_F(QueryBuilders, UnknownColumnReachesTheCallerWithTheServerText)
{
    SqlQuery& clients = db().tbClients();
    try {
        // NOPE does not exist, so the server rejects the statement. Its text is passed on, and the
        // query is left inactive.
        BuildRangeQuery(clients, QStringLiteral("Clients"), QStringLiteral("NOPE"), {}, {}, {}, {});
        FAIL() << "no error";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("column \"NOPE\" does not exist")))
            << error.message().toStdString();
    }
    EXPECT_FALSE(clients.isActive());
}

TEST_F(QueryBuilders, KeyRangeSelectsOneVehiclesOpenTickets)
{
    addTicket(QStringLiteral("1"), QStringLiteral("20240102"), QStringLiteral("10:00:00"),
              QStringLiteral("ABC"), QStringLiteral("I"));
    addTicket(QStringLiteral("2"), QStringLiteral("20240101"), QStringLiteral("09:00:00"),
              QStringLiteral("ABC"), QStringLiteral("C"));
    addTicket(QStringLiteral("3"), QStringLiteral("20240101"), QStringLiteral("11:00:00"),
              QStringLiteral("ABC"), QStringLiteral("I"));
    addTicket(QStringLiteral("4"), QStringLiteral("20240101"), QStringLiteral("08:00:00"),
              QStringLiteral("XYZ"), QStringLiteral("I"));
    SqlQuery& tickets = db().tbTickets();
    BuildKeyRangeQuery(tickets, QStringLiteral("Tickets"), QStringLiteral("REGO"),
                       QStringLiteral("ABC"), QStringLiteral("STATUS"), QStringLiteral("I"),
                       QStringLiteral("I"), QStringLiteral("DATE,TIME"));
    EXPECT_EQ(columnValues(tickets, QStringLiteral("TICKETNO")),
              (QStringList{QStringLiteral("3"), QStringLiteral("1")}));
    EXPECT_FALSE(tickets.fieldVisible(QStringLiteral("serial")));

    // A range on DATE instead: tickets 2 and 3 of ABC are dated 20240101.
    BuildKeyRangeQuery(tickets, QStringLiteral("Tickets"), QStringLiteral("REGO"),
                       QStringLiteral("ABC"), QStringLiteral("DATE"), QStringLiteral("20240101"),
                       QStringLiteral("20240101"), {});
    EXPECT_EQ(columnValues(tickets, QStringLiteral("TICKETNO")).size(), 2);
}

TEST_F(QueryBuilders, KeyRangeWithThreeOrderNamesFailsOnTheServer)
{
    SqlQuery& tickets = db().tbTickets();
    try {
        BuildKeyRangeQuery(tickets, QStringLiteral("Tickets"), QStringLiteral("REGO"),
                           QStringLiteral("ABC"), QStringLiteral("DATE"), {}, QStringLiteral("z"),
                           QStringLiteral("DATE,TIME,TICKETNO"));
        FAIL() << "no error";
    } catch (const DbError& error) {
        // The server's message names TIME,TICKETNO as one identifier, so in a key range the order
        // is split only at its first comma.
        EXPECT_TRUE(error.message().contains(QStringLiteral("\"TIME,TICKETNO\"")))
            << error.message().toStdString();
    }
}

TEST_F(QueryBuilders, ComboListsEachNonEmptyValueOnceInSortOrder)
{
    // Two "a"s, an empty name and a NULL one, all with account X, then "c" under Y.
    for (const char* name : {"b", "a", "", "a"}) {
        addClient(QString::fromLatin1(name), QStringLiteral("X"));
    }
    addClient(QVariant(), QStringLiteral("X"));
    addClient(QStringLiteral("c"), QStringLiteral("Y"));
    // Empty and NULL values are left out, and duplicates come once, in sort order.
    EXPECT_EQ(ComboValuesFromQuery(db().tbClients(), QStringLiteral("Clients"),
                                   QStringLiteral("NAME"), {}, {}),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // The last two arguments filter on ACCOUNT; "Y%" leaves only "c".
    EXPECT_EQ(ComboValuesFromQuery(db().tbClients(), QStringLiteral("Clients"),
                                   QStringLiteral("NAME"), QStringLiteral("ACCOUNT"),
                                   QStringLiteral("Y%")),
              QStringList{QStringLiteral("c")});
}

TEST_F(QueryBuilders, HighestInRangeIsTheLastRowOfTheRange)
{
    SqlQuery& tickets = db().tbTickets();
    // A range over an empty table gives an empty string.
    EXPECT_EQ(HighestInRange(tickets, QStringLiteral("Tickets"), QStringLiteral("TICKETNO"),
                             QStringLiteral("00000000"), QStringLiteral("99999999")),
              QString());
    // These are text keys. "A00001" sorts above "99999999" and falls out of the range, and "12"
    // sorts after "000123", so text order, not numeric order, decides the highest.
    for (const char* number : {"000099", "000123", "12", "A00001"}) {
        addTicket(QString::fromLatin1(number), {}, {});
    }
    BuildRangeQuery(tickets, QStringLiteral("Tickets"), QStringLiteral("TICKETNO"),
                    QStringLiteral("00000000"), QStringLiteral("99999999"), {}, {});
    tickets.last();
    const QString lastRow = tickets.text(QStringLiteral("TICKETNO"));
    EXPECT_EQ(lastRow, QStringLiteral("12"));
    EXPECT_EQ(HighestInRange(tickets, QStringLiteral("Tickets"), QStringLiteral("TICKETNO"),
                             QStringLiteral("00000000"), QStringLiteral("99999999")),
              lastRow);
}

class HostileText : public QueryBuilders, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(HostileText, IsStoredAndFoundAsTyped)
{
    const QString text = QString::fromUtf8(GetParam());
    SqlQuery& clients = db().tbClients();
    // An open range from "" to "zzz" gives an active query to append to.
    BuildRangeQuery(clients, QStringLiteral("Clients"), QStringLiteral("NAME"), {},
                    QStringLiteral("zzz"), {}, {});
    clients.append();
    clients.setValue(QStringLiteral("NAME"), text);
    clients.setValue(QStringLiteral("ACCOUNT"), QStringLiteral("H"));
    // post writes the row, and the same text is then searched three ways.
    clients.post();

    BuildRangeQuery(clients, QStringLiteral("Clients"), QStringLiteral("NAME"), text, text, {}, {});
    EXPECT_EQ(columnValues(clients, QStringLiteral("NAME")), QStringList{text});
    BuildKeyRangeQuery(clients, QStringLiteral("Clients"), QStringLiteral("NAME"), text,
                       QStringLiteral("ACCOUNT"), QStringLiteral("H"), QStringLiteral("H"), {});
    EXPECT_EQ(clients.recordCount(), 1);
    EXPECT_EQ(ComboValuesFromQuery(clients, QStringLiteral("Clients"), QStringLiteral("NAME"),
                                   QStringLiteral("ACCOUNT"), QStringLiteral("H")),
              QStringList{text});
    // Exactly one client exists afterwards, so no part of the text ran as SQL.
    EXPECT_EQ(clientCount(), 1);
}

// Quotes, backslashes, placeholder-like text, wildcard characters and non-Latin letters.
INSTANTIATE_TEST_SUITE_P(Texts, HostileText,
                         ::testing::Values("O'Brien", "''", "back\\slash", "\\'",
                                           "'; DROP TABLE \"Clients\"; --",
                                           "\"; DROP TABLE \"Trucks", "? $1 :name", "%_",
                                           "Zoë Ünal 李"));

TEST_F(QueryBuilders, HostileNamesAreRefusedByTheServerAndChangeNothing)
{
    addClient(QStringLiteral("kept"));
    SqlQuery& clients = db().tbClients();
    // Names with embedded double quotes that would end an identifier early if pasted unquoted.
    const QStringList hostile{QStringLiteral("Clients\"; DROP TABLE \"Trucks\"; --"),
                              QStringLiteral("Clients\" WHERE 1=1 OR \"NAME")};
    for (const QString& name : hostile) {
        // The same text is tried as table name, key column and order string, and each is refused
        // with DbError.
        EXPECT_THROW(
            BuildRangeQuery(clients, name, QStringLiteral("NAME"), {}, QStringLiteral("z"), {}, {}),
            DbError);
        EXPECT_THROW(BuildRangeQuery(clients, QStringLiteral("Clients"), name, {},
                                     QStringLiteral("z"), {}, {}),
                     DbError);
        EXPECT_THROW(BuildRangeQuery(clients, QStringLiteral("Clients"), QStringLiteral("NAME"), {},
                                     QStringLiteral("z"), name, {}),
                     DbError);
    }
    // Trucks still answers a query and the one client is still there, so nothing was changed.
    BuildRangeQuery(db().tbTrucks(), QStringLiteral("Trucks"), QStringLiteral("REGO"), {},
                    QStringLiteral("z"), {}, {});
    EXPECT_EQ(clientCount(), 1);
}

} // namespace
