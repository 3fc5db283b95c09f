// The database server stops or restarts while the program runs: the operator
// reads one plain message, nothing typed is lost, and the next action after
// the server is back works without restarting the program.

#include "../tickets/ticket_fixture.h"
#include "db/connection_lost_error.h"
#include "db/database.h"
#include "db/live_connection.h"
#include "db/quote_identifier.h"
#include "db/schema.h"
#include "registers/trucks_window.h"
#include "reports/report_rows.h"
#include "support/db_fixture.h"
#include "support/screenshots.h"
#include "support/script_server.h"
#include "support/scripted_platform.h"
#include "tickets/ticket_kinds.h"
#include "tickets/ticket_store.h"
#include "tickets/ticket_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>

using namespace kv;
using namespace kvtest;

namespace {

const QString LostMessageStart = QStringLiteral("Cannot reach the database server (127.0.0.1:");

// One private server for the file, stopped and started by the tests; each
// test has a database of its own on it.
class ServerRestart : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        try {
            s_cluster = std::make_unique<PrivateCluster>(QStringLiteral("vintaroq"));
        } catch (const std::exception& error) {
            s_problem = QString::fromLocal8Bit(error.what());
        }
    }
    static void TearDownTestSuite() { s_cluster.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_cluster) << s_problem.toStdString();
        const TestServer server = s_cluster->server(QStringLiteral("vintaroq"));
        m_admin = std::make_unique<ServerAdmin>(server);
        m_databaseName = UniqueDatabaseName();
        m_admin->createDatabase(m_databaseName);
        m_db = std::make_unique<Database>(QStringLiteral("restart_") + m_databaseName);
        m_db->open(server.parameters(m_databaseName));
        CreateSchema(*m_db);
        m_db->execute(QStringLiteral("CREATE TABLE notes (serial serial PRIMARY KEY, line text)"));
    }
    void TearDown() override
    {
        // A test that failed with the server stopped leaves it running for the next.
        if (s_cluster && !serverAnswers()) {
            s_cluster->start();
        }
        m_db.reset();
        m_admin.reset();
        if (s_cluster) {
            ServerAdmin(s_cluster->server(QStringLiteral("vintaroq"))).dropDatabase(m_databaseName);
        }
    }

    static bool serverAnswers()
    {
        try {
            ServerAdmin probe(s_cluster->server(QStringLiteral("vintaroq")));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    void restartServer()
    {
        // The admin's own connection would be cut as well; it is not under test.
        m_admin.reset();
        s_cluster->stop();
        s_cluster->start();
        m_admin = std::make_unique<ServerAdmin>(s_cluster->server(QStringLiteral("vintaroq")));
    }
    void stopServer()
    {
        m_admin.reset();
        s_cluster->stop();
    }
    void startServer()
    {
        s_cluster->start();
        m_admin = std::make_unique<ServerAdmin>(s_cluster->server(QStringLiteral("vintaroq")));
    }
    QString backendPid()
    {
        m_db->sqlUtility().setSql(QStringLiteral("SELECT pg_backend_pid()"));
        m_db->sqlUtility().open();
        return m_db->sqlUtility().text(QStringLiteral("pg_backend_pid"));
    }
    // The notes as stored, read on a connection of their own.
    QStringList storedNotes()
    {
        Database reader(QStringLiteral("reader_") + m_databaseName);
        reader.open(s_cluster->server(QStringLiteral("vintaroq")).parameters(m_databaseName));
        reader.sqlUtility().setSql(QStringLiteral("SELECT line FROM notes ORDER BY serial"));
        reader.sqlUtility().open();
        QStringList lines;
        for (; !reader.sqlUtility().eof(); reader.sqlUtility().next()) {
            lines.append(reader.sqlUtility().text(QStringLiteral("line")));
        }
        return lines;
    }
    // Rows of a table as stored, read on a connection of their own.
    int storedRows(const QString& table)
    {
        Database reader(QStringLiteral("counter_") + m_databaseName);
        reader.open(s_cluster->server(QStringLiteral("vintaroq")).parameters(m_databaseName));
        reader.sqlUtility().setSql(QStringLiteral("SELECT count(*) AS n FROM ") +
                                   QuoteIdentifier(table));
        reader.sqlUtility().open();
        return reader.sqlUtility().value(QStringLiteral("n")).toInt();
    }
    void addNote(const QString& line)
    {
        m_db->execute(QStringLiteral("INSERT INTO notes (line) VALUES (?)"), {line});
    }

    static std::unique_ptr<PrivateCluster> s_cluster;
    static QString s_problem;
    std::unique_ptr<ServerAdmin> m_admin;
    QString m_databaseName;
    std::unique_ptr<Database> m_db;
};

std::unique_ptr<PrivateCluster> ServerRestart::s_cluster;
QString ServerRestart::s_problem;

// The message is the plain one whatever the driver said; it is a DbError, so
// the places that report database failures show it unchanged.
template <typename Action> void ExpectLost(Action action)
{
    try {
        action();
        ADD_FAILURE() << "the action did not report the lost server";
    } catch (const ConnectionLostError& error) {
        EXPECT_TRUE(error.message().startsWith(LostMessageStart)) << error.message().toStdString();
    }
}

// Every kind of statement the program sends works right after a restart
// while the program was idle: the lost connection is opened again first.
TEST_F(ServerRestart, EveryKindOfStatementRunsOnANewConnectionAfterARestart)
{
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"prepared insert", [this] { addNote(QStringLiteral("prepared")); }},
        {"statement without values",
         [this] { m_db->execute(QStringLiteral("INSERT INTO notes (line) VALUES ('plain')")); }},
        {"query with rows and a posted row",
         [this] {
             SqlQuery& query = m_db->sqlUtility();
             query.setSql(QStringLiteral("SELECT serial, line FROM notes WHERE serial > ?"), {0});
             query.setTableName(QStringLiteral("notes"));
             query.open();
             query.append();
             query.setValue(QStringLiteral("line"), QStringLiteral("posted"));
             query.post();
             query.close();
             query.setTableName(QString());
         }},
        {"transaction",
         [this] { m_db->inTransaction([this] { addNote(QStringLiteral("in transaction")); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run(); // prepares its statements on the first connection
        const QString before = backendPid();
        restartServer();
        ASSERT_NO_THROW(c.run());
        EXPECT_NE(backendPid(), before);
    }
    EXPECT_EQ(storedNotes().size(), 8);
    EXPECT_TRUE(m_db->isOpen());
}

// While the server is down every action says so plainly, and the first one
// after it is back works on a connection opened by itself.
TEST_F(ServerRestart, ActionsWhileTheServerIsDownReportItThenTheNextOneWorks)
{
    addNote(QStringLiteral("before"));
    stopServer();
    ExpectLost([this] { addNote(QStringLiteral("while down")); });
    ExpectLost([this] { addNote(QStringLiteral("still down")); });
    ExpectLost([this] { m_db->inTransaction([] {}); });
    EXPECT_TRUE(m_db->isOpen()) << "a lost connection waits to be opened again";
    startServer();
    addNote(QStringLiteral("after"));
    EXPECT_EQ(storedNotes(), (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
}

// A connection the server ends while a statement runs (its session ended by
// an administrator, its process gone) is reported plainly; the next statement
// gets a new connection.
TEST_F(ServerRestart, AConnectionEndedDuringAStatementIsReportedAndTheNextOneReconnects)
{
    const std::vector<std::pair<const char*, QVariantList>> cases = {
        {"SELECT pg_terminate_backend(pg_backend_pid())", {}},
        {"SELECT pg_terminate_backend(pg_backend_pid()) WHERE ? = 1", {1}},
    };
    for (const auto& [statement, values] : cases) {
        SCOPED_TRACE(statement);
        const QString before = backendPid();
        ExpectLost([&] { m_db->execute(QLatin1String(statement), values); });
        addNote(QLatin1String(statement));
        EXPECT_NE(backendPid(), before);
    }
    EXPECT_EQ(storedNotes().size(), 2);
}

// A report whose connection the server ends while the rows are read is
// reported plainly too, and the next report runs.
TEST_F(ServerRestart, AReportCutOffWhileReadingIsReportedPlainly)
{
    const QString statement =
        QStringLiteral("SELECT g, CASE WHEN g = ? THEN pg_terminate_backend(pg_backend_pid()) END "
                       "FROM generate_series(1, 200000) AS g");
    int read = 0;
    ExpectLost([&] {
        ReportRows rows(*m_db, statement, {150000});
        while (rows.next()) {
            ++read;
        }
    });
    EXPECT_LT(read, 150000);
    ReportRows rows(*m_db, statement, {0});
    read = 0;
    while (rows.next()) {
        ++read;
    }
    EXPECT_EQ(read, 200000);
}

// A server error that is not a lost connection keeps the server's own text
// and the connection it happened on.
TEST_F(ServerRestart, AnOrdinaryServerErrorKeepsItsTextAndTheConnection)
{
    const QString before = backendPid();
    try {
        m_db->execute(QStringLiteral("INSERT INTO nowhere VALUES (?)"), {1});
        ADD_FAILURE() << "the insert into a missing table was accepted";
    } catch (const ConnectionLostError& error) {
        ADD_FAILURE() << "reported as a lost server: " << error.message().toStdString();
    } catch (const DbError& error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("nowhere")))
            << error.message().toStdString();
    }
    EXPECT_EQ(backendPid(), before);
}

// A transaction cut by a restart fails with the plain message and leaves
// nothing of itself; its later statements are not run outside it on a new
// connection. Run again once the server is back, it stores everything.
TEST_F(ServerRestart, ATransactionCutByARestartLeavesNothingAndARetryStoresAll)
{
    int ranAfterRestart = 0;
    const auto save = [&](bool restartHalfway) {
        m_db->inTransaction([&] {
            addNote(QStringLiteral("first half"));
            if (restartHalfway) {
                restartServer();
            }
            addNote(QStringLiteral("second half"));
            ++ranAfterRestart;
        });
    };
    ExpectLost([&] { save(true); });
    EXPECT_EQ(ranAfterRestart, 0);
    EXPECT_TRUE(storedNotes().isEmpty()) << storedNotes().join(QLatin1Char(',')).toStdString();

    ASSERT_NO_THROW(save(false));
    EXPECT_EQ(storedNotes(),
              (QStringList{QStringLiteral("first half"), QStringLiteral("second half")}));
}

// The ticket save keeps its statements prepared between saves; after a
// restart it prepares them afresh. A server lost while the ticket prints
// stores nothing and says why; the save made again once it is back stores it.
TEST_F(ServerRestart, TicketSavesOverARestartStoreEveryTicketOnce)
{
    TicketStore store(*m_db);
    const auto save = [&](const QString& number, const std::function<void()>& whilePrinting) {
        TicketForm form = SampleForm();
        form.ticketNo = number;
        return store.save(form, false, [&](const TicketPrintout&) { whilePrinting(); });
    };
    const auto storedTickets = [&] {
        m_db->sqlUtility().setSql(
            QStringLiteral("SELECT \"TICKETNO\" FROM \"Tickets\" ORDER BY serial"));
        m_db->sqlUtility().open();
        QStringList numbers;
        for (; !m_db->sqlUtility().eof(); m_db->sqlUtility().next()) {
            numbers.append(m_db->sqlUtility().text(QStringLiteral("TICKETNO")));
        }
        return numbers;
    };

    EXPECT_EQ(save(QStringLiteral("000001"), [] {}).ticketNo, QStringLiteral("000001"));
    restartServer();
    EXPECT_EQ(save(QStringLiteral("000002"), [] {}).ticketNo, QStringLiteral("000002"));

    try {
        save(QStringLiteral("000003"), [this] { stopServer(); });
        ADD_FAILURE() << "a ticket was reported stored with the server stopped";
    } catch (const TicketNotStored& error) {
        EXPECT_TRUE(error.message().contains(LostMessageStart)) << error.message().toStdString();
    }
    startServer();
    EXPECT_EQ(storedTickets(), (QStringList{QStringLiteral("000001"), QStringLiteral("000002")}));
    EXPECT_EQ(save(QStringLiteral("000003"), [] {}).ticketNo, QStringLiteral("000003"));
    EXPECT_EQ(storedTickets().size(), 3);
}

// The operator fills in a truck, the server goes away, Save says so plainly
// and keeps every box as typed; Save again once the server is back stores it.
TEST_F(ServerRestart, TrucksWindowKeepsTheTypedTruckAndSavesItOnARetry)
{
    ScopedPlatform presenter;
    TfmTrucks window(*m_db);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const std::vector<std::pair<QString, QString>> typed = {
        {QStringLiteral("cbRego"), QStringLiteral("XYZ 789")},
        {QStringLiteral("ebAccount"), QStringLiteral("AC01")},
        {QStringLiteral("ebCapacity"), QStringLiteral("12000")},
        {QStringLiteral("ebTAre"), QStringLiteral("8400")},
        {QStringLiteral("ebDriverNAme"), QStringLiteral("Jo Smith")},
    };
    for (const auto& [name, text] : typed) {
        QWidget& box = Control(window, name);
        box.setFocus();
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    stopServer();
    Click(window, QStringLiteral("xpButton1"));
    ASSERT_EQ(presenter->texts().size(), 1) << presenter->texts().join('\n').toStdString();
    EXPECT_TRUE(presenter->texts().front().startsWith(LostMessageStart))
        << presenter->texts().front().toStdString();
    for (const auto& [name, text] : typed) {
        EXPECT_EQ(BoxText(window, name), text) << name.toStdString();
    }
    saveScreenshot(window, QStringLiteral("trucks_server_down"));

    startServer();
    Click(window, QStringLiteral("xpButton1"));
    EXPECT_EQ(presenter->texts().size(), 1) << presenter->texts().join('\n').toStdString();
    m_db->tbTrucks().close();
    m_db->sqlUtility().setSql(QStringLiteral("SELECT \"REGO\", \"TARE\" FROM \"Trucks\""));
    m_db->sqlUtility().open();
    ASSERT_EQ(m_db->sqlUtility().recordCount(), 1);
    EXPECT_EQ(m_db->sqlUtility().text(QStringLiteral("REGO")), QStringLiteral("XYZ 789"));
    EXPECT_EQ(m_db->sqlUtility().text(QStringLiteral("TARE")), QStringLiteral("8400"));
    EXPECT_TRUE(BoxText(window, QStringLiteral("ebTAre")).isEmpty()) << "a save clears the boxes";
}

// The first action after the server is back works, whether the restart
// reached the program's connection (the server's close arrived) or not (the
// server PC rebooted, or the network was down meanwhile: the old session
// looks alive until something is sent on it and the server answers with a
// reset). Each action stores its row exactly once.
TEST_F(ServerRestart, TheFirstActionAfterTheServerIsBackWorks)
{
    // Every statement checks its session, so the test need not wait a quiet period.
    LiveConnection::setQuietPeriod(std::chrono::milliseconds(0));
    kvtest::ScriptServer relay(QStringLiteral("db/half_open_proxy.py"),
                               {QString::number(s_cluster->port())});
    ASSERT_NE(relay.port(), 0) << relay.errors().toStdString();

    struct Way
    {
        const char* name;
        int port;
    };
    struct Action
    {
        const char* name;
        const char* table;
        // Prepares the action, calls beforeActing (the restart, or nothing),
        // then acts as the operator would.
        std::function<void(Database&, ScriptedPlatform&, int, const std::function<void()>&)> run;
    };
    const std::vector<Way> ways = {{"close seen", s_cluster->port()},
                                   {"close lost on the way", relay.port()}};
    const std::vector<Action> actions = {
        {"register Save", "Trucks",
         [](Database& db, ScriptedPlatform& presenter, int n,
            const std::function<void()>& beforeActing) {
             TfmTrucks window(db);
             SetBoxText(window, QStringLiteral("cbRego"), QStringLiteral("TRUCK %1").arg(n));
             SetBoxText(window, QStringLiteral("ebTAre"), QStringLiteral("8400"));
             beforeActing();
             Click(window, QStringLiteral("xpButton1"));
             EXPECT_TRUE(presenter.texts().isEmpty()) << presenter.texts().join('\n').toStdString();
         }},
        {"Gross Only", "Tickets",
         [](Database& db, ScriptedPlatform&, int n, const std::function<void()>& beforeActing) {
             TicketStore store(db);
             TicketForm form = SampleForm();
             form.ticketNo = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
             form.weighType = WeighTypes::GrossOnly;
             beforeActing();
             EXPECT_NO_THROW(store.save(form, false, [](const TicketPrintout&) {}));
         }},
    };
    int n = 0;
    for (const Way& way : ways) {
        for (const Action& action : actions) {
            SCOPED_TRACE(std::string(way.name) + ", " + action.name);
            ScopedPlatform presenter;
            ConnectionParameters parameters =
                s_cluster->server(QStringLiteral("vintaroq")).parameters(m_databaseName);
            parameters.port = way.port;
            Database db(QStringLiteral("firstAction"));
            db.open(parameters);
            const int before = storedRows(QLatin1String(action.table));
            action.run(db, *presenter, ++n, [] {}); // the session is in use before the restart
            action.run(db, *presenter, ++n, [this] { restartServer(); });
            EXPECT_EQ(storedRows(QLatin1String(action.table)), before + 2);
        }
    }
    LiveConnection::setQuietPeriod(std::chrono::milliseconds(1000));
}

// With the server away the ticket window says so once for each thing the
// operator does, not again each time it comes back from its own message, and
// weighing by hand and closing still work.
TEST_F(ServerRestart, TicketWindowTellsOfTheLostServerOncePerActionAndStaysUsable)
{
    ScopedPlatform presenter;
    TfmTicket window(*m_db);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QLineEdit* rego =
        qobject_cast<QComboBox*>(&Control(window, QStringLiteral("cbTruckRego")))->lineEdit();

    stopServer();
    struct Case
    {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Case> cases = {
        {"Clear", [&] { Click(window, QStringLiteral("btClear")); }},
        {"Enter in the registration box",
         [&] {
             rego->setFocus();
             QTest::keyClicks(rego, QStringLiteral("ABC123"));
             QTest::keyClick(rego, Qt::Key_Return);
             QCoreApplication::processEvents(); // the lookup runs once the key is done
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = presenter->texts().size();
        c.act();
        // Each message closed gives the window back its activation.
        for (int i = 0; i < 3; ++i) {
            QEvent back(QEvent::ActivationChange);
            QApplication::sendEvent(&window, &back);
        }
        ASSERT_EQ(presenter->texts().size(), before + 1)
            << presenter->texts().join('\n').toStdString();
        EXPECT_TRUE(presenter->texts().last().startsWith(LostMessageStart));
    }

    auto* manual = qobject_cast<QCheckBox*>(&Control(window, QStringLiteral("ckManualWeighing")));
    QTest::mouseClick(manual, Qt::LeftButton, {}, QPoint(6, manual->height() / 2));
    EXPECT_TRUE(manual->isChecked());
    EXPECT_TRUE(Control(window, QStringLiteral("ebGross")).hasFocus());
    Click(window, QStringLiteral("btExit"));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(presenter->texts().size(), 2);
    startServer();
}

} // namespace
