/*
 * Tests the shared query that the database fixture hands out for the Clients table, from opening
 * it with BuildRangeQuery, through moving with first, next and prior, to appending, editing,
 * posting, cancelling and deleting rows. Each write is checked by reading the table on a second
 * connection, so a test passes only when the row reached the server and not just the query's own
 * buffer. The grid model over the query is checked for labels, the hidden key column and in-place
 * edits that report refusals through a callback instead of throwing. Other tests cover server
 * errors, rows deleted elsewhere, prepared-statement reuse and reconnecting after the server drops
 * the session.
 */
#include "db/db_error.h"
#include "db/query_builders.h"
#include "db/query_model.h"
#include "support/db_fixture.h"
#include "support/scripted_platform.h"

using namespace kv;

namespace {

// Helpers that open the Clients query, add a row through it, and read the stored table on a
// separate connection.
class SharedQuery : public kvtest::DbFixture
{
protected:
    SqlQuery& openClients()
    {
        // The fixture owns one tbClients object, so each call reopens the same query, and a
        // reference taken earlier sees the new rows; WalksRowsWithEofAndBof relies on this when it
        // ignores the return value.
        SqlQuery& clients = db().tbClients();
        // An empty lower bound and an upper bound of fifteen 'z' characters on NAME cover every
        // name these tests insert.
        BuildRangeQuery(clients, QStringLiteral("Clients"), QStringLiteral("NAME"), {},
                        QStringLiteral("zzzzzzzzzzzzzzz"), {}, {});
        return clients;
    }
    void addClient(SqlQuery& clients, const QString& name, const QString& account)
    {
        // Nothing reaches the table until post; a post that fails throws DbError and leaves the
        // query in its append state, which callers must cancel.
        clients.append();
        clients.setValue(QStringLiteral("NAME"), name);
        clients.setValue(QStringLiteral("ACCOUNT"), account);
        clients.post();
    }
    // What the database holds, read on a connection of its own.
    QStringList storedClients()
    {
        // A connection of its own sees only what was committed, never rows the tested query holds
        // but has not written.
        auto other = openSecondConnection();
        SqlQuery query(other->connectionName(), QStringLiteral("check"));
        query.setSql(
            QStringLiteral("SELECT \"NAME\", \"ACCOUNT\" FROM \"Clients\" ORDER BY \"NAME\""));
        query.open();
        QStringList rows;
        for (query.first(); !query.eof(); query.next()) {
            rows.append(query.text(QStringLiteral("NAME")) + QLatin1Char('/') +
                        query.text(QStringLiteral("ACCOUNT")));
        }
        return rows;
    }
    // 41 characters, one more than the 40 the server allows for NAME, as the error text in the
    // tests below shows.
    static QString tooLong() { return QString(41, QLatin1Char('x')); }
};

TEST_F(SharedQuery, WalksRowsWithEofAndBof)
{
    SqlQuery& clients = openClients();
    // On an empty result the query is at both ends at once, and a field read gives a null value
    // rather than an error.
    EXPECT_TRUE(clients.eof());
    EXPECT_TRUE(clients.bof());
    EXPECT_TRUE(clients.value(QStringLiteral("NAME")).isNull());
    for (const char* name : {"c", "a", "b"}) {
        addClient(clients, QString::fromLatin1(name), {});
    }
    // Closing and reopening brings the rows back in NAME order, so "a" comes first although "c"
    // was added first.
    clients.close();
    openClients();
    EXPECT_EQ(clients.recordCount(), 3);
    EXPECT_FALSE(clients.eof());
    EXPECT_EQ(clients.text(QStringLiteral("NAME")), QStringLiteral("a"));
    // With three rows, two moves reach "c"; the third sets eof but leaves "c" as the current row.
    clients.next();
    clients.next();
    EXPECT_FALSE(clients.eof());
    clients.next();
    EXPECT_TRUE(clients.eof());
    // The field name is matched regardless of case.
    EXPECT_EQ(clients.text(QStringLiteral("name")), QStringLiteral("c")); // stays on the last row
    clients.first();
    clients.prior();
    EXPECT_TRUE(clients.bof());
    // After stepping before the first row, recNo reads 0.
    EXPECT_EQ(clients.recNo(), 0);
    try {
        clients.value(QStringLiteral("NOPE"));
        FAIL() << "no error";
    } catch (const DbError& error) {
        // The message starts with the query's name, so a report shows which query failed.
        EXPECT_EQ(error.message(), QStringLiteral("tbClients: Field 'NOPE' not found"));
    }
}

TEST_F(SharedQuery, AppendEditLocateAndDeleteReachTheDatabase)
{
    SqlQuery& clients = openClients();
    addClient(clients, QStringLiteral("Acme"), QStringLiteral("A1"));
    addClient(clients, QStringLiteral("Bolt"), QStringLiteral("B1"));
    EXPECT_EQ(clients.recordCount(), 2);
    // After a post the appended row stays current rather than the query going back to the first
    // row.
    EXPECT_EQ(clients.text(QStringLiteral("NAME")),
              QStringLiteral("Bolt")); // the new row is current
    // serial was never set, yet it holds a value once the row is posted, so the post brings the
    // stored row back.
    EXPECT_FALSE(clients.value(QStringLiteral("serial")).isNull());

    ASSERT_TRUE(clients.locate(QStringLiteral("NAME"), QStringLiteral("Acme")));
    // locate matches case exactly, and a failed locate leaves the current row where it was, still
    // Acme.
    EXPECT_FALSE(clients.locate(QStringLiteral("NAME"), QStringLiteral("acme")));
    EXPECT_EQ(clients.text(QStringLiteral("NAME")), QStringLiteral("Acme"));
    clients.edit();
    clients.setValue(QStringLiteral("ACCOUNT"), QStringLiteral("A2"));
    clients.post();
    EXPECT_EQ(storedClients(), (QStringList{QStringLiteral("Acme/A2"), QStringLiteral("Bolt/B1")}));

    // Moving on posts a pending edit, as a register window expects.
    clients.edit();
    clients.setValue(QStringLiteral("ACCOUNT"), QStringLiteral("A3"));
    // Moving while editing posts the edit first, so the change is stored and the query returns to
    // Browse.
    clients.next();
    EXPECT_EQ(clients.state(), SqlQuery::State::Browse);
    EXPECT_EQ(storedClients(), (QStringList{QStringLiteral("Acme/A3"), QStringLiteral("Bolt/B1")}));

    clients.edit();
    clients.setValue(QStringLiteral("ACCOUNT"), QStringLiteral("B9"));
    // Cancel drops the pending value and the row shows B1 again.
    clients.cancel();
    EXPECT_EQ(clients.text(QStringLiteral("ACCOUNT")), QStringLiteral("B1"));

    ASSERT_TRUE(clients.locate(QStringLiteral("NAME"), QStringLiteral("Acme")));
    // Deleting moves to the following row and removes the row on the server, not only in the
    // buffer.
    clients.deleteRow();
    EXPECT_EQ(clients.recordCount(), 1);
    EXPECT_EQ(clients.text(QStringLiteral("NAME")), QStringLiteral("Bolt"));
    EXPECT_EQ(storedClients(), QStringList{QStringLiteral("Bolt/B1")});
    // setValue outside an append or edit throws rather than changing the buffer.
    EXPECT_THROW(clients.setValue(QStringLiteral("NAME"), QStringLiteral("x")),
                 DbError); // not editing
}

TEST_F(SharedQuery, OverLongValueIsRefusedWithTheServerTextAndNothingIsWritten)
{
    SqlQuery& clients = openClients();
    addClient(clients, QStringLiteral("Acme"), QStringLiteral("A1"));

    clients.append();
    clients.setValue(QStringLiteral("NAME"), tooLong());
    try {
        clients.post();
        FAIL() << "no error";
    } catch (const DbError& error) {
        // The server's own wording is passed through, so the operator sees which limit was broken.
        EXPECT_TRUE(error.message().contains(
            QStringLiteral("value too long for type character varying(40)")))
            << error.message().toStdString();
    }
    // Without this cancel the failed append would remain pending and the next edit would not start
    // from Acme's row.
    clients.cancel();

    clients.edit();
    clients.setValue(QStringLiteral("ACCOUNT"), QStringLiteral("A2"));
    clients.setValue(QStringLiteral("NAME"), tooLong());
    EXPECT_THROW(clients.post(), DbError);
    // A failed post keeps the row in Edit with its values, so it can be corrected and posted
    // again.
    EXPECT_EQ(clients.state(), SqlQuery::State::Edit); // the operator may correct it
    clients.cancel();
    // Cancel restores every field changed in the edit, including ACCOUNT, which was valid and was
    // set before the bad NAME.
    EXPECT_EQ(clients.text(QStringLiteral("ACCOUNT")), QStringLiteral("A1"));
    EXPECT_EQ(storedClients(), QStringList{QStringLiteral("Acme/A1")});
}

TEST_F(SharedQuery, GridShowsLabelsHidesTheKeyAndEditsInPlace)
{
    SqlQuery& clients = openClients();
    addClient(clients, QStringLiteral("Acme"), QStringLiteral("A1"));
    QueryModel* model = clients.model();
    QStringList refusals;
    model->setRefusalReporter([&](const QString& message) { refusals.append(message); });
    clients.setDisplayLabel(QStringLiteral("ACCOUNT"), QStringLiteral("Account No"));
    // Seven visible columns: serial has no column, so columnOfField returns -1 for it.
    ASSERT_EQ(model->columnCount(), 7);
    EXPECT_EQ(model->columnOfField(QStringLiteral("serial")), -1);
    const int account = model->columnOfField(QStringLiteral("ACCOUNT"));
    const int name = model->columnOfField(QStringLiteral("NAME"));
    // Only ACCOUNT was given a label; NAME shows its field name.
    EXPECT_EQ(model->headerData(account, Qt::Horizontal).toString(), QStringLiteral("Account No"));
    EXPECT_EQ(model->headerData(name, Qt::Horizontal).toString(), QStringLiteral("NAME"));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_TRUE(model->flags(model->index(0, name)) & Qt::ItemIsEditable);

    // A grid edit is posted at once, and the apostrophe is stored intact.
    EXPECT_TRUE(model->setData(model->index(0, account), QStringLiteral("O'K")));
    EXPECT_EQ(storedClients(), QStringList{QStringLiteral("Acme/O'K")});

    // A refused edit returns false, reports the server text once through the reporter and leaves
    // the cell showing the old value.
    EXPECT_FALSE(model->setData(model->index(0, name), tooLong()));
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals.first().contains(QStringLiteral("value too long")))
        << refusals.first().toStdString();
    EXPECT_EQ(model->data(model->index(0, name)).toString(), QStringLiteral("Acme"));
    EXPECT_EQ(storedClients(), QStringList{QStringLiteral("Acme/O'K")});

    // The labels stay when the query is opened again.
    openClients();
    // The same column index still shows the label after reopening, so labels belong to the query,
    // not to one opening of it.
    EXPECT_EQ(model->headerData(account, Qt::Horizontal).toString(), QStringLiteral("Account No"));
}

TEST_F(SharedQuery, RowDeletedByAnotherWorkstationIsReported)
{
    SqlQuery& clients = openClients();
    addClient(clients, QStringLiteral("Acme"), QStringLiteral("A1"));
    // The row is removed on another connection while the query still holds it in its buffer.
    openSecondConnection()->execute(QStringLiteral("DELETE FROM \"Clients\""));
    clients.edit();
    clients.setValue(QStringLiteral("ACCOUNT"), QStringLiteral("A2"));
    try {
        clients.post();
        FAIL() << "no error";
    } catch (const DbError& error) {
        // The post finds no stored row to update and reports it as changed or deleted elsewhere
        // instead of succeeding silently.
        EXPECT_TRUE(error.message().contains(QStringLiteral("changed or deleted by another user")));
    }
    clients.cancel();
    EXPECT_TRUE(storedClients().isEmpty());
}

// A lookup is prepared once per connection and then only executed: one round
// trip each time instead of prepare, execute and deallocate. A save returns its
// row with the write instead of reading it back.
TEST_F(SharedQuery, LookupsReuseTheirPreparedStatementAndSavesReadNothingBack)
{
    // pg_prepared_statements lists only the statements of the session that reads it, so this check
    // runs on the tested connection.
    const auto preparedOnServer = [this] {
        SqlQuery check(db().connectionName(), QStringLiteral("check"));
        check.setSql(QStringLiteral("SELECT statement FROM pg_prepared_statements "
                                    "WHERE statement ILIKE '%FROM \"Trucks\"%' ORDER BY 1"));
        check.open();
        QStringList statements;
        for (check.first(); !check.eof(); check.next()) {
            statements.append(check.text(QStringLiteral("statement")));
        }
        return statements;
    };
    QStringList sent;
    // Records every statement the connection sends, so the count of round trips can be checked
    // below.
    db().setStatementObserver([&sent](const QString& statement) { sent.append(statement); });
    // Three lookups with two distinct values must leave one prepared statement, since the value is
    // a parameter and not part of the text.
    for (const char* rego : {"ABC123", "XYZ789", "ABC123"}) {
        BuildRangeQuery(db().tbTrucks(), QStringLiteral("Trucks"), QStringLiteral("REGO"),
                        QLatin1String(rego), QLatin1String(rego), {}, {});
    }
    const QStringList prepared = preparedOnServer();
    EXPECT_EQ(prepared.size(), 1) << prepared.join(u'\n').toStdString();

    sent.clear();
    SqlQuery& clients = openClients();
    // Cleared a second time because opening the query sends statements of its own; only the two
    // saves are counted.
    sent.clear();
    addClient(clients, QStringLiteral("Acme"), QStringLiteral("A1"));
    clients.edit();
    clients.setValue(QStringLiteral("ACCOUNT"), QStringLiteral("A2"));
    clients.post();
    // One INSERT and one UPDATE and nothing else: each save gets its stored row back from the
    // write itself.
    ASSERT_EQ(sent.size(), 2) << sent.join(u'\n').toStdString();
    EXPECT_TRUE(sent.at(0).startsWith(QStringLiteral("INSERT")));
    EXPECT_TRUE(sent.at(1).startsWith(QStringLiteral("UPDATE")));
    EXPECT_EQ(clients.text(QStringLiteral("ACCOUNT")), QStringLiteral("A2"));
    EXPECT_EQ(storedClients(), QStringList{QStringLiteral("Acme/A2")});

    // A new connection has none of the old statements; lookups prepare afresh.
    db().open(db().parameters());
    BuildRangeQuery(db().tbTrucks(), QStringLiteral("Trucks"), QStringLiteral("REGO"),
                    QStringLiteral("ABC123"), QStringLiteral("ABC123"), {}, {});
    EXPECT_EQ(preparedOnServer().size(), 1);
}

TEST_F(SharedQuery, ServerGoingAwayGivesAClearErrorAndTheNextActionReconnects)
{
    SqlQuery& clients = openClients();
    addClient(clients, QStringLiteral("Acme"), QStringLiteral("A1"));
    QueryModel* model = clients.model();
    QStringList refusals;
    model->setRefusalReporter([&](const QString& message) { refusals.append(message); });
    // Down: whether the loss shows before the statement or during it, it cannot go through.
    admin().allowConnections(databaseName(), false);
    admin().terminateSessions(databaseName());

    EXPECT_FALSE(model->setData(model->index(0, model->columnOfField(QStringLiteral("NAME"))),
                                QStringLiteral("B")));
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals.first().startsWith(QStringLiteral("Cannot reach the database server")))
        << refusals.first().toStdString();
    // The cell keeps Acme because the refused edit was never posted.
    EXPECT_EQ(model->data(model->index(0, model->columnOfField(QStringLiteral("NAME")))).toString(),
              QStringLiteral("Acme"));

    // The server is back: the next actions run on a connection opened anew.
    admin().allowConnections(databaseName(), true);
    // With connections allowed again, the next action opens a fresh connection instead of failing
    // on the dead one.
    EXPECT_NO_THROW(BuildRangeQuery(clients, QStringLiteral("Clients"), QStringLiteral("NAME"), {},
                                    QStringLiteral("z"), {}, {}));
    // One row: Acme is still stored, since the refused edit changed nothing.
    EXPECT_EQ(clients.recordCount(), 1);
    EXPECT_NO_THROW(db().execute(QStringLiteral("DELETE FROM \"Clients\"")));
}

} // namespace
