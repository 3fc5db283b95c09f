// First and later starts against clusters of the test's own, where the
// database really is called "Kelvamoran" and role postgres has the passwords
// the program tries.
#include "app/main_window.h"
#include "db/database_setup.h"
#include "db/db_error.h"
#include "db/query_builders.h"
#include "db/schema.h"
#include "registers/register_layout.h"
#include "registers/register_table.h"
#include "setup/interactive_connect.h"
#include "support/db_fixture.h"
#include "support/scripted_platform.h"
#include "support/settings_file.h"

#include <QMutex>
#include <functional>

using namespace kv;

namespace {

// Builds a cluster of the test's own, with the given password for role postgres. If the
// constructor throws, the exception text goes to problem and the result is null, so callers check
// the pointer instead of catching.
std::unique_ptr<kvtest::PrivateCluster> makeCluster(const char* password, QString* problem)
{
    try {
        return std::make_unique<kvtest::PrivateCluster>(QString::fromLatin1(password));
    } catch (const std::exception& error) {
        *problem = QString::fromLocal8Bit(error.what());
        return nullptr;
    }
}

class DatabaseSetup : public ::testing::Test
{
protected:
    // One cluster serves the whole suite. If making it fails, the reason is kept in s_problem and
    // every test's SetUp reports it, so the run does not abort.
    static void SetUpTestSuite() { s_cluster = makeCluster("vintaroq", &s_problem); }
    static void TearDownTestSuite() { s_cluster.reset(); }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test reaches a null
        // cluster.
        if (!s_cluster) {
            GTEST_FAIL() << "no private cluster: " << s_problem.toStdString();
        }
        m_admin = std::make_unique<kvtest::ServerAdmin>(server());
        // Every test begins on a cluster without the program's database. A start is therefore a
        // first start unless the test creates the database itself.
        m_admin->dropDatabase(ProgramDatabaseName);
    }

    static kvtest::TestServer server() { return s_cluster->server(QStringLiteral("vintaroq")); }

    // The settings a fresh store gets, except that the cluster is not on 5432.
    void pointStoreAtCluster(const kvtest::SettingsFile& settings, const QString& password = {})
    {
        // Only host and port say where the cluster is. The two custom labels are read back as the
        // display labels of the ticket columns CUSTOM1 and CUSTOM6.
        std::vector<std::pair<QString, QString>> values{
            {QStringLiteral("SQLConnection"), s_cluster->host()},
            {QStringLiteral("SQLport"), QString::number(s_cluster->port())},
            {QStringLiteral("CustomLabel1"), QStringLiteral("Load ref")},
            {QStringLiteral("CustomLabel6"), QStringLiteral("Notes")}};
        // With no password given, the store carries none and the start has to find the cluster's
        // password itself. The clerk helper passes one.
        if (!password.isEmpty()) {
            values.emplace_back(QStringLiteral("SQLPassword"), password);
        }
        settings.store(SettingsKey, values);
    }

    std::unique_ptr<Database>
    openProgramDatabase(const QString& password = QStringLiteral("vintaroq"))
    {
        // Each call takes a new connection name from m_checks, so a check can stay open while a
        // window or another check holds its own connection. It connects as postgres with the
        // suite's password unless told otherwise.
        auto db = std::make_unique<Database>(QStringLiteral("check%1").arg(++m_checks));
        db->open({s_cluster->host(), s_cluster->port(), ProgramDatabaseName,
                  QStringLiteral("postgres"), password});
        return db;
    }

    // The table text is pasted into the SQL as it stands. Callers therefore quote identifiers
    // themselves, and may append a WHERE clause, as the trigger count does.
    static int count(Database& db, const QString& table)
    {
        SqlQuery query(db.connectionName(), QStringLiteral("count"));
        query.setSql(QStringLiteral("SELECT count(*) AS n FROM ") + table);
        query.open();
        return query.value(QStringLiteral("n")).toInt();
    }

    static ConnectOptions noWindow()
    {
        // Used where SetupDatabases runs without a TfmMain; the fallback test passes the same
        // options.
        return PresenterConnectOptions({QStringLiteral("kelvamoran")});
    }

    void prepareClerk(const std::vector<const char*>& statements);
    void pointStoreAtClerk(kvtest::SettingsFile& settings);
    // Starts the main window on the clerk's role, nothing said to the
    // operator, and hands the open window to check.
    void startAsClerk(const kvtest::ScopedPlatform& presenter,
                      const std::function<void(TfmMain&)>& check);
    void dropClerk();

    // Shared by every test of the suite and its subclasses. It is null when creation failed, with
    // the reason in s_problem.
    static std::unique_ptr<kvtest::PrivateCluster> s_cluster;
    static QString s_problem;
    std::unique_ptr<kvtest::ServerAdmin> m_admin;
    // Counter behind the connection names of openProgramDatabase; it restarts for each test.
    int m_checks = 0;
};

std::unique_ptr<kvtest::PrivateCluster> DatabaseSetup::s_cluster;
QString DatabaseSetup::s_problem;

// The thirteen tables the program creates, in the order the comparisons below need, since they
// compare whole lists. Where names first differ, an upper-case letter comes first, so
// CrossingTickets precedes Crossings.
const QStringList AllTables{"AuditEvents", "Clients",  "CrossingTickets",  "Crossings",
                            "Hotkeys",     "Items",    "Itemtransactions", "Operators",
                            "PasswordLog", "Pictures", "Products",         "Tickets",
                            "Trucks"};

TEST_F(DatabaseSetup, FirstStartCreatesEverythingAndTheSecondCreatesNothing)
{
    kvtest::ScopedPlatform presenter;
    kvtest::SettingsFile settings;
    pointStoreAtCluster(settings);
    QStringList first;
    {
        TfmMain window;
        // Records every statement the start sends, to tell a creating first start from a later
        // one.
        window.database().setStatementObserver(
            [&first](const QString& statement) { first.append(statement); });
        ASSERT_TRUE(window.FormCreate());
        // An empty record list means nothing was shown to the operator; otherwise the shown texts
        // are printed with the failure.
        EXPECT_TRUE(presenter->records().empty())
            << presenter->texts().join(QLatin1Char('\n')).toStdString();
        SqlQuery& tickets = window.database().tbTickets();
        EXPECT_TRUE(tickets.isActive());
        // The labels stored by pointStoreAtCluster reach the open tickets query.
        EXPECT_EQ(tickets.displayLabel(QStringLiteral("CUSTOM1")), QStringLiteral("Load ref"));
        EXPECT_EQ(tickets.displayLabel(QStringLiteral("CUSTOM6")), QStringLiteral("Notes"));
        EXPECT_EQ(window.database().parameters().databaseName, ProgramDatabaseName);
    }
    // At least one statement of the first start begins with CREATE.
    EXPECT_FALSE(first.filter(QRegularExpression(QStringLiteral("^CREATE"))).isEmpty());
    // The start writes the database it settled on back into the store.
    EXPECT_EQ(settings.read(SettingsKey, QStringLiteral("SQLDatabaseName")), ProgramDatabaseName);

    auto db = openProgramDatabase();
    EXPECT_EQ(ExistingTables(*db), AllTables);
    // A freshly made database gets 27 hotkey rows.
    EXPECT_EQ(count(*db, QStringLiteral("\"Hotkeys\"")), 27);
    // Keys are two-digit strings, so the range "01" to "27" ordered by KEYNO spans them all, with
    // "01" first and "27" last.
    BuildRangeQuery(db->tbHotKeys(), QStringLiteral("Hotkeys"), QStringLiteral("KEYNO"),
                    QStringLiteral("01"), QStringLiteral("27"), QStringLiteral("KEYNO"), {});
    db->tbHotKeys().first();
    EXPECT_EQ(db->tbHotKeys().text(QStringLiteral("KEYNO")), QStringLiteral("01"));
    db->tbHotKeys().last();
    EXPECT_EQ(db->tbHotKeys().text(QStringLiteral("KEYNO")), QStringLiteral("27"));

    // The global Settings still holds the first start's values. Clearing it makes the second start
    // read the store as the first start left it.
    Settings = SettingsRecord{};
    QStringList second;
    {
        TfmMain window;
        window.database().setStatementObserver(
            [&second](const QString& statement) { second.append(statement); });
        ASSERT_TRUE(window.FormCreate());
        EXPECT_EQ(window.database().parameters().databaseName, ProgramDatabaseName);
    }
    // This check is stricter than the first one: leading spaces and any letter case count. No
    // statement may match, so the second start creates nothing.
    EXPECT_TRUE(second
                    .filter(QRegularExpression(QStringLiteral("^\\s*CREATE"),
                                               QRegularExpression::CaseInsensitiveOption))
                    .isEmpty())
        << second.join(QLatin1Char('\n')).toStdString();
    // The existing hotkeys are neither added to nor seeded again.
    EXPECT_EQ(count(*db, QStringLiteral("\"Hotkeys\"")), 27);
}

// The log lines the code under test writes while the collector lives.
class LogCollector
{
public:
    // The handler is process-wide. The previous handler is kept and put back by the destructor, so
    // collectors have to end in reverse order of creation.
    LogCollector() : m_previous(qInstallMessageHandler(&LogCollector::handle)) {}
    ~LogCollector() { qInstallMessageHandler(m_previous); }
    // Returns a copy taken under the lock, so callers may filter it while messages keep arriving.
    static QStringList lines()
    {
        const QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    // Message type and context are ignored: the text of every message is kept, whatever its level.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        const QMutexLocker lock(&s_mutex);
        s_lines.append(message);
    }
    QtMessageHandler m_previous;
    // The lines and their lock are static because a Qt message handler is a plain function with no
    // object to reach, and messages may come from any thread.
    static inline QMutex s_mutex;
    // Nothing clears this list; it grows for the life of the process.
    static inline QStringList s_lines;
};

// The private cluster is made the way `make run` makes one: its lists sort as
// people read them, digits first, then letters whatever their accents, and
// other scripts after the Latin one.
TEST_F(DatabaseSetup, RegisterListsSortAsPeopleReadThem)
{
    kvtest::ScopedPlatform presenter;
    kvtest::SettingsFile settings;
    pointStoreAtCluster(settings);
    {
        TfmMain window;
        // The first start creates the database and its tables; the window closes before the rows
        // go in.
        ASSERT_TRUE(window.FormCreate());
    }
    auto db = openProgramDatabase();
    // The names are inserted out of reading order, so the order of the result comes from the
    // server's sort and not from insertion.
    for (const char* name :
         {"Zeta", "Жук и сын", "Ökobau AG", "alpha", "Émile Transport", "4 Wheel Haul", "Bravo"}) {
        db->execute(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\") VALUES (?)"),
                    {QString::fromUtf8(name)});
    }
    RegisterTable clients(db->tbClients(), ClientsLayout());
    // Case does not separate "alpha" from "Bravo", É and Ö sort among E and O, and the Cyrillic
    // name comes last.
    EXPECT_EQ(clients.selectAll(), (QStringList{"4 Wheel Haul", "alpha", "Bravo", "Émile Transport",
                                                "Ökobau AG", "Zeta", "Жук и сын"}));
}

// A workstation role of its own (kvclerk) on the program's tables, after the
// statements given have prepared them as its owner.
void DatabaseSetup::prepareClerk(const std::vector<const char*>& statements)
{
    {
        // A first start as postgres builds the full schema. The block closes the window and drops
        // its settings file before the role is set up.
        kvtest::SettingsFile settings;
        pointStoreAtCluster(settings);
        TfmMain window;
        ASSERT_TRUE(window.FormCreate());
    }
    // The role is dropped first, so one left over from an interrupted run does not make CREATE
    // ROLE fail.
    m_admin->execute(QStringLiteral("DROP ROLE IF EXISTS kvclerk"));
    m_admin->execute(QStringLiteral("CREATE ROLE kvclerk LOGIN PASSWORD 'clerk-pw'"));
    auto db = openProgramDatabase();
    // These statements run as postgres, the tables' owner, before the grants. A dropped table is
    // not granted and comes back only if the clerk can make it.
    for (const char* statement : statements) {
        db->execute(QString::fromLatin1(statement));
    }
    db->execute(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO kvclerk"));
    // Sequence rights let the clerk insert into tables whose serial columns draw from sequences.
    db->execute(QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO kvclerk"));
    // The owner's start left its values in the global Settings, and the clerk's start has to read
    // its own store.
    Settings = SettingsRecord{};
}

void DatabaseSetup::pointStoreAtClerk(kvtest::SettingsFile& settings)
{
    // Stores the cluster's settings with the clerk's password; the second store call then adds the
    // clerk's user name and the program's database name.
    pointStoreAtCluster(settings, QStringLiteral("clerk-pw"));
    settings.store(SettingsKey, {{QStringLiteral("SQLUserName"), QStringLiteral("kvclerk")},
                                 {QStringLiteral("SQLDatabaseName"), ProgramDatabaseName}});
}

void DatabaseSetup::startAsClerk(const kvtest::ScopedPlatform& presenter,
                                 const std::function<void(TfmMain&)>& check)
{
    // The settings file lives only as long as this start and its check.
    kvtest::SettingsFile settings;
    pointStoreAtClerk(settings);
    TfmMain window;
    // A failed ASSERT here leaves only this helper, and check is then not called. The calling test
    // goes on to its log checks.
    ASSERT_TRUE(window.FormCreate());
    EXPECT_TRUE(presenter->records().empty())
        << presenter->texts().join(QLatin1Char('\n')).toStdString();
    // Runs while the window is still open, so check sees its live database.
    check(window);
}

void DatabaseSetup::dropClerk()
{
    // DROP ROLE is refused while the role still holds privileges, and DROP OWNED BY removes them
    // only in the database it runs in. That is why the connection to the program's database comes
    // first.
    auto db = openProgramDatabase();
    db->execute(QStringLiteral("DROP OWNED BY kvclerk"));
    // This connection is closed before the role is dropped through the admin connection.
    db.reset();
    m_admin->execute(QStringLiteral("DROP ROLE kvclerk"));
}

// A workstation whose role does not own the tables starts normally; the
// indexes it cannot add are reported once in the log with how to add them.
TEST_F(DatabaseSetup, ARoleThatDoesNotOwnTheTablesStartsAndLogsTheMissingIndexes)
{
    kvtest::ScopedPlatform presenter;
    // Run as the owner, so the clerk's start finds these two indexes missing. Not owning the
    // tables, the clerk cannot add them.
    prepareClerk({"DROP INDEX \"Tickets_TICKETNO_idx\"", "DROP INDEX \"Clients_NAME_idx\""});
    // Installed only after the owner's start, so the owner's messages are not collected by it.
    const LogCollector log;
    startAsClerk(presenter, [](TfmMain& window) {
        ASSERT_TRUE(window.database().isOpen());
        EXPECT_EQ(window.database().parameters().userName, QStringLiteral("kvclerk"));
        EXPECT_TRUE(window.database().tbTickets().isActive());
        EXPECT_EQ(window.database().tbTickets().displayLabel(QStringLiteral("CUSTOM1")),
                  QStringLiteral("Load ref"));
    });
    // Both missing indexes come in one report. It carries the server's refusal and, written out
    // for the ticket-number index, a statement an owner can run.
    const QStringList reports =
        LogCollector::lines().filter(QStringLiteral("indexes could not be added"));
    ASSERT_EQ(reports.size(), 1) << LogCollector::lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.front().contains(QStringLiteral("must be owner of table")));
    EXPECT_TRUE(reports.front().contains(QStringLiteral(
        "CREATE INDEX CONCURRENTLY \"Tickets_TICKETNO_idx\" ON \"Tickets\" (\"TICKETNO\");")));
    EXPECT_TRUE(reports.front().contains(QStringLiteral("\"Clients_NAME_idx\"")));
    dropClerk();
}

// A site from before the crossings and the pictures, its workstations on a
// role of their own that may not create tables: it starts without them.
TEST_F(DatabaseSetup, ARoleThatMayNotCreateTheAddedTablesStartsWithoutThem)
{
    kvtest::ScopedPlatform presenter;
    // These statements run as owner. After the revoke, a role that was only granted table rights
    // has no CREATE on schema public.
    prepareClerk({"DROP TABLE \"Pictures\"", "DROP TABLE \"CrossingTickets\", \"Crossings\"",
                  "REVOKE CREATE ON SCHEMA public FROM PUBLIC"});
    const LogCollector log;
    startAsClerk(presenter, [](TfmMain& window) {
        EXPECT_TRUE(window.database().tbTickets().isActive());
        // The start goes on with the tickets open even though none of the three tables exist.
        for (const char* table : {"Pictures", "Crossings", "CrossingTickets"}) {
            EXPECT_FALSE(ExistingTables(window.database()).contains(QLatin1String(table))) << table;
        }
    });
    // One report each for Pictures and Crossings, each with the server's permission error;
    // CrossingTickets is not checked here.
    for (const char* table : {"Pictures", "Crossings"}) {
        const QStringList reports = LogCollector::lines().filter(
            QStringLiteral("The table \"%1\" could not be made").arg(QLatin1String(table)));
        ASSERT_EQ(reports.size(), 1) << LogCollector::lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(reports.front().contains(QStringLiteral("permission denied")))
            << reports.front().toStdString();
    }
    // Removes the clerk's grants and the role, so later tests of the suite find no kvclerk.
    dropClerk();
}

struct ExistingCase
{
    // Becomes the suffix of the instantiated test's name.
    const char* name;
    const char* prepare; // statements run in "Kelvamoran" before the start, separated by ';'
    // Expected counts after the start. Rows already in a table are kept as they are, and seeding
    // happens only where the Empty case shows it.
    int hotkeyRows;
    int clientRows;
};

// Runs IsCompletedWithoutLosingRows once per ExistingCase, with the suite's cluster and SetUp.
class ExistingDatabase : public DatabaseSetup, public ::testing::WithParamInterface<ExistingCase>
{
};

TEST_P(ExistingDatabase, IsCompletedWithoutLosingRows)
{
    // SetUp dropped the database. It is made again, empty, so the start finds an existing database
    // in the state the case prepares.
    m_admin->createDatabase(ProgramDatabaseName);
    {
        auto db = openProgramDatabase();
        for (const QString& statement :
             QString::fromLatin1(GetParam().prepare).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // The word SCHEMA stands for the full current schema made by CreateSchema, which the
            // later entries then cut down.
            if (statement == QLatin1String("SCHEMA")) {
                CreateSchema(*db);
            } else {
                db->execute(statement);
            }
        }
    }
    kvtest::SettingsFile settings;
    pointStoreAtCluster(settings);
    // SetupDatabases runs here without a window, so the global Settings is filled from the store
    // first.
    const LoadSettingsResult loaded = LoadSettings(*OpenSettingsStore());
    Settings = loaded.settings;
    Database database(QStringLiteral("setupTest"));
    ASSERT_TRUE(SetupDatabases(database, noWindow()));

    auto db = openProgramDatabase();
    EXPECT_EQ(ExistingTables(*db), AllTables);
    QStringList missingIndexes;
    const QStringList indexes = ExistingIndexes(*db);
    // Every index of the schema has to exist after the start, including those the case dropped.
    for (const IndexDefinition& index : SchemaIndexes()) {
        if (!indexes.contains(index.name)) {
            missingIndexes.append(index.name);
        }
    }
    EXPECT_TRUE(missingIndexes.isEmpty()) << missingIndexes.join(QLatin1Char(' ')).toStdString();
    // Rows a case inserted survive: HotkeysAndClientsOnly keeps its 3 hotkeys and 1 client instead
    // of getting 27.
    EXPECT_EQ(count(*db, QStringLiteral("\"Hotkeys\"")), GetParam().hotkeyRows);
    EXPECT_EQ(count(*db, QStringLiteral("\"Clients\"")), GetParam().clientRows);
    // Every audited table records its row changes, and so do the operators.
    EXPECT_EQ(count(*db, QStringLiteral("pg_catalog.pg_trigger WHERE tgname = 'kv_audit'")), 5 + 1);
}

// Four starting states: an empty database; two bare tables of an old layout; the full schema with
// three indexes dropped; and the full schema without the audit table and functions, whose
// dependent triggers go with CASCADE.
INSTANTIATE_TEST_SUITE_P(
    States, ExistingDatabase,
    ::testing::Values(
        ExistingCase{"Empty", "", 27, 0},
        ExistingCase{
            "HotkeysAndClientsOnly",
            "CREATE TABLE \"Hotkeys\" (\"KEYNO\" character varying(2), serial serial NOT NULL);"
            "INSERT INTO \"Hotkeys\" (\"KEYNO\") VALUES ('01'), ('02'), ('03');"
            "CREATE TABLE \"Clients\" (\"NAME\" character varying(40), serial serial NOT NULL);"
            "INSERT INTO \"Clients\" (\"NAME\") VALUES ('Acme')",
            3, 1},
        ExistingCase{"WithoutIndexes",
                     "SCHEMA;INSERT INTO \"Clients\" (\"NAME\") VALUES ('Acme');"
                     "DROP INDEX \"Tickets_TICKETNO_idx\";DROP INDEX \"Trucks_REGO_idx\";"
                     "DROP INDEX \"Itemtransactions_Date_idx\"",
                     27, 1},
        ExistingCase{"BeforeTheAuditTrail",
                     "SCHEMA;INSERT INTO \"Clients\" (\"NAME\") VALUES ('Acme');"
                     "DROP TABLE \"AuditEvents\";DROP FUNCTION \"kv_audit_row\", "
                     "\"kv_audit_truncate\", \"kv_audit_append\", \"kv_audit_refuse\", "
                     "\"kv_audit_field\", \"kv_ticket_number_retired\", "
                     "\"kv_highest_retired_ticket\" CASCADE",
                     27, 1}),
    [](const ::testing::TestParamInfo<ExistingCase>& info) {
        // The case name becomes the test name's suffix, so it has to be a valid gtest name.
        return std::string(info.param.name);
    });

// A fallback password is tried only when no password is configured (the
// server asks for a SCRAM proof, so it never crosses in clear text); it does
// not change the stored settings. A wrong configured password stays wrong.
TEST(DatabaseSetupFallback, FallbackConnectsOnlyWhenNoPasswordIsConfigured)
{
    QString problem;
    // A separate cluster whose postgres password is another of those the program tries.
    const auto cluster = makeCluster("Q!nd7Lex", &problem);
    ASSERT_TRUE(cluster) << problem.toStdString();
    struct Case
    {
        const char* password;
        bool connects;
    };
    // A wrong configured password fails, while an empty one lets the start find the cluster's
    // password.
    for (const Case& c : {Case{"wrong", false}, Case{"", true}}) {
        SCOPED_TRACE(c.password);
        kvtest::ScopedPlatform presenter;
        kvtest::SettingsFile settings;
        settings.store(SettingsKey, {{QStringLiteral("SQLConnection"), cluster->host()},
                                     {QStringLiteral("SQLport"), QString::number(cluster->port())},
                                     {QStringLiteral("SQLPassword"), QLatin1String(c.password)}});
        // Two starts per case show that the fallback is tried again each time and that the store
        // stays as it was.
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            // Settings are reloaded before every start, so no start sees values another left in
            // memory.
            Settings = LoadSettings(*OpenSettingsStore()).settings;
            Database database(QStringLiteral("fallback"));
            EXPECT_EQ(
                SetupDatabases(database, PresenterConnectOptions({QStringLiteral("kelvamoran")})),
                c.connects);
            // A failed start reports to the presenter; a successful one shows nothing.
            EXPECT_EQ(presenter->records().empty(), c.connects)
                << presenter->texts().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(Settings.SQLPassword, QLatin1String(c.password));
            if (c.connects) {
                EXPECT_EQ(database.parameters().databaseName, ProgramDatabaseName);
            }
        }
        EXPECT_EQ(settings.read(SettingsKey, QStringLiteral("SQLPassword")),
                  QLatin1String(c.password));
        // After a successful start the store names the program's database; after a failed one it
        // reads "postgres".
        EXPECT_EQ(settings.read(SettingsKey, QStringLiteral("SQLDatabaseName")),
                  QLatin1String(c.connects ? "Kelvamoran" : "postgres"));
    }
}

TEST(DatabaseSetupFailure, PortThatIsNotANumberOpensTheMainWindowWithoutADatabase)
{
    kvtest::ScopedPlatform presenter;
    kvtest::SettingsFile settings;
    // The port is the only value stored, and "54x2" does not convert to an integer.
    settings.store(SettingsKey, {{QStringLiteral("SQLport"), QStringLiteral("54x2")}});
    TfmMain window;
    // FormCreate still returns true. The window opens without a database, after one message naming
    // the bad value.
    EXPECT_TRUE(window.FormCreate());
    EXPECT_EQ(presenter->texts(),
              QStringList{QStringLiteral("'54x2' is not a valid integer value")});
    EXPECT_FALSE(window.database().isOpen());
    // With no database, the tickets query stays inactive.
    EXPECT_FALSE(window.database().tbTickets().isActive());
}

} // namespace
