/*
 * Runs the kelvamoran program as a child process against a private database cluster and checks its
 * backup and restore modes end to end. The fixture's run starts the binary with no display
 * variables and with KELVAMORAN_SETTINGS naming a settings file that SetUp fills with the
 * cluster's host and port. The connect and clients helpers then read the database directly to
 * check what the program left. Further cases cover a full disk, a backup killed midway, values the
 * file format cannot hold, and huge damaged lines under a memory limit.
 */
#include "access/set_password_command.h"
#include "config/json_settings_store.h"
#include "config/settings.h"
#include "db/database.h"
#include "db/database_setup.h"
#include "support/db_fixture.h"
#include "support/settings_file.h"
#include "support/small_disk.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

using namespace kv;

namespace {

// What one run of the program left behind: its exit code, plus standard output and standard error
// decoded with the local 8-bit encoding.
struct CommandRun
{
    // Stays -1 when the process did not exit normally, as after a crash or a kill.
    int exitCode = -1;
    QString out;
    QString err;
};

struct RunOptions
{
    // Extra variables for the child on top of the test's own environment; KELVAMORAN_SETTINGS is
    // set after them, so an entry of that name here is overwritten.
    QList<std::pair<QString, QString>> environment;
    // Given in megabytes and passed to ulimit in kilobytes, so 1536 becomes 1572864.
    int memoryLimitMegabytes = 0; // the shell's ulimit -v; 0 for none
};

// kelvamoran run the way a scheduler runs it: no display, no platform plugin.
class BackupCommand : public kvtest::PrivateClusterSuite
{
protected:
    // Every test starts with the program's database dropped, so the first run of the program
    // creates it afresh; the settings then point the program at the private cluster.
    void SetUp() override
    {
        PrivateClusterSuite::SetUp();
        // A fatal failure in the base setup leaves no cluster to use, so the rest is skipped.
        if (HasFatalFailure()) {
            return;
        }
        kvtest::ServerAdmin(s_cluster->server(QStringLiteral("vintaroq")))
            .dropDatabase(ProgramDatabaseName);
        m_settings.store(SettingsKey,
                         {{QStringLiteral("SQLConnection"), s_cluster->host()},
                          {QStringLiteral("SQLport"), QString::number(s_cluster->port())}});
    }

    // Starts the program from KELVAMORAN_BUILD_DIR, waits up to two minutes and returns its status
    // and output; without the display variables the program must run with no window system.
    CommandRun run(const QStringList& arguments, const RunOptions& options = {})
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : options.environment) {
            env.insert(name, value);
        }
        // Set after the caller's variables, so every run reads this test's settings file.
        env.insert(QStringLiteral("KELVAMORAN_SETTINGS"), m_settings.path());
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(env);
        const QString binary =
            qEnvironmentVariable("KELVAMORAN_BUILD_DIR") + QStringLiteral("/kelvamoran");
        // With a limit the program goes through /bin/sh: the script sets ulimit -v and then execs
        // the binary, which sh receives as $0 with the arguments as $@. The binary is run under
        // GNU time when that is installed.
        if (options.memoryLimitMegabytes > 0) {
            // GNU time, where installed, tells the peak memory on the last line.
            const QString peak = QFile::exists(QStringLiteral("/usr/bin/time"))
                                     ? QStringLiteral("/usr/bin/time -f 'peak %M kB' ")
                                     : QString();
            program.start(QStringLiteral("/bin/sh"),
                          QStringList{QStringLiteral("-c"),
                                      QStringLiteral("ulimit -v %1 && exec %2\"$0\" \"$@\"")
                                          .arg(options.memoryLimitMegabytes * 1024)
                                          .arg(peak),
                                      binary} +
                              arguments);
        } else {
            program.start(binary, arguments);
        }
        // A run still going after 120 s fails here; its status and output are read anyway.
        EXPECT_TRUE(program.waitForFinished(120000));
        // Qt's exitCode is only meaningful for a normal exit, so a crash or kill is reported as
        // -1.
        return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
                QString::fromLocal8Bit(program.readAllStandardOutput()),
                QString::fromLocal8Bit(program.readAllStandardError())};
    }

    // Opens a new connection named commandCheck to the program's database, for checking or
    // changing rows outside the program; the returned unique_ptr's scope decides how long the
    // connection stays open.
    std::unique_ptr<Database> connect()
    {
        auto database = std::make_unique<Database>(QStringLiteral("commandCheck"));
        database->open(
            s_cluster->server(QStringLiteral("vintaroq")).parameters(ProgramDatabaseName));
        return database;
    }

    // Client names in serial order, so a comparison checks both which rows exist and their order.
    QStringList clients(Database& database)
    {
        SqlQuery query(database.connectionName(), QStringLiteral("clients"));
        query.setSql(QStringLiteral("SELECT \"NAME\" FROM \"Clients\" ORDER BY serial"));
        query.open();
        QStringList names;
        for (query.first(); !query.eof(); query.next()) {
            names.append(query.text(QStringLiteral("NAME")));
        }
        return names;
    }

    kvtest::SettingsFile m_settings;
    // Folder for the backup files; QTemporaryDir removes it with its contents when the fixture
    // goes.
    QTemporaryDir m_folder;
};

// The first backup meets a dropped database and creates the tables. Two clients are then added,
// one with a non-ASCII name; they are backed up, deleted, and restored from Clients.bak alone.
TEST_F(BackupCommand, BacksUpEveryTableAndRestoresOne)
{
    const QString folder = QDir(m_folder.path()).filePath(QStringLiteral("nightly"));
    CommandRun first =
        run({QStringLiteral("--backup"), folder}); // creates the database as a start does
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    {
        const std::unique_ptr<Database> database = connect();
        database->execute(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\") VALUES ('Acme'),(?)"),
                          {QStringLiteral(u"Bäcker")});
    }
    const CommandRun backup = run({QStringLiteral("--backup"), folder});
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    // Each table must get its own .bak file named after the table.
    for (const char* table : {"Clients", "Hotkeys", "Items", "Itemtransactions", "PasswordLog",
                              "Products", "Tickets", "Trucks"}) {
        EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QLatin1String(table) + ".bak"))) << table;
    }
    // The summary names the row count and the full path. Hotkeys holds 27 rows although the test
    // adds none, so those rows come from creating the database.
    EXPECT_TRUE(backup.out.contains(QStringLiteral("Clients: 2 rows written to ") +
                                    QDir(folder).filePath(QStringLiteral("Clients.bak"))))
        << backup.out.toStdString();
    EXPECT_TRUE(backup.out.contains(QStringLiteral("Hotkeys: 27 rows written")));

    {
        const std::unique_ptr<Database> database = connect();
        // Empties Clients so that both rows can only come back from the restore.
        database->execute(QStringLiteral("DELETE FROM \"Clients\""));
    }
    const CommandRun restore =
        run({QStringLiteral("--restore"), QDir(folder).filePath(QStringLiteral("Clients.bak"))});
    EXPECT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_TRUE(restore.out.startsWith(QStringLiteral("Clients: 2 rows restored from ")))
        << restore.out.toStdString();
    const std::unique_ptr<Database> database = connect();
    // The order and the non-ASCII name must survive the round trip.
    EXPECT_EQ(clients(*database), (QStringList{QStringLiteral("Acme"), QStringLiteral(u"Bäcker")}));
}

// Three failures are checked: a damaged file on restore, a missing folder argument, and a database
// that cannot be reached.
TEST_F(BackupCommand, FailuresEndNonZeroAndSayWhy)
{
    const QString folder = m_folder.path();
    ASSERT_EQ(run({QStringLiteral("--backup"), folder}).exitCode, 0);
    const QString file = QDir(folder).filePath(QStringLiteral("Clients.bak"));
    QFile damaged(file);
    // Appending bytes after a complete backup leaves trailing data, which restore must report as
    // incomplete.
    ASSERT_TRUE(damaged.open(QIODevice::Append));
    damaged.write("cut short");
    damaged.close();
    const std::unique_ptr<Database> database = connect();
    // The Kept row must be the only row after the refused restore, so a bad file changes nothing.
    database->execute(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\") VALUES ('Kept')"));

    const CommandRun restore = run({QStringLiteral("--restore"), file});
    EXPECT_EQ(restore.exitCode, 1);
    EXPECT_TRUE(restore.err.contains(QStringLiteral("Nothing was restored from")));
    EXPECT_TRUE(restore.err.contains(QStringLiteral("is incomplete"))) << restore.err.toStdString();
    EXPECT_EQ(clients(*database), QStringList{QStringLiteral("Kept")});

    // --backup with no folder is a usage error, status 2.
    EXPECT_EQ(run({QStringLiteral("--backup")}).exitCode, 2);

    // Port 1 gives a server that cannot be reached; only a nonzero status and some message are
    // required.
    m_settings.store(SettingsKey, {{QStringLiteral("SQLport"), QStringLiteral("1")}});
    const CommandRun unreachable = run({QStringLiteral("--backup"), folder});
    EXPECT_NE(unreachable.exitCode, 0);
    EXPECT_FALSE(unreachable.err.isEmpty());
}

// Every file of a folder with its bytes, so "nothing changed" can be compared.
QMap<QString, QByteArray> filesIn(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files are listed too, so a leftover whose name begins with a dot still counts as a
    // change.
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        QFile file(it.next());
        // Files ending in .filler are skipped, so they never count as folder content.
        if (file.fileName().endsWith(QLatin1String(".filler"))) {
            continue;
        }
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Keyed by bare file name, so two listings compare equal when their names and bytes match.
        files.insert(QFileInfo(file.fileName()).fileName(), file.readAll());
    }
    return files;
}

// One write attempt's result, in the same shape for the program run, the in-process settings write
// and the password command, so the loop checks them alike.
struct Outcome
{
    int status = 0; // the exit status, or 0 for a write that was accepted
    QString said;
};

// ASSERT inside prepare only leaves the lambda, so the loop's check that the folder is not empty
// is what catches a failed prepare.
struct FullDiskCase
{
    const char* writer;
    // Writes a good file into the folder while there is room.
    std::function<void(const QString& folder)> prepare;
    // The same write again, on the full disk.
    std::function<Outcome(const QString& folder)> write;
};

// Each writer first succeeds on a small disk with room. The disk is then filled, and the same
// write must fail with the system's out-of-space text. Every earlier file must keep its exact
// bytes, and no new file may appear.
TEST_F(BackupCommand, AFullDiskIsReportedAndNeverReplacesAGoodFile)
{
    const auto settingsIn = [](const QString& folder) {
        return QDir(folder).filePath(QStringLiteral("settings.json"));
    };
    // Writes a password and a customer name in one commit; a failed commit gives status 1 and the
    // store's failure text.
    const auto writeSettings = [&](const QString& folder, const QString& value) {
        JsonSettingsStore store(settingsIn(folder));
        store.createKey(SettingsKey);
        store.writeText(SettingsKey, QStringLiteral("SQLPassword"), QStringLiteral("secret"));
        store.writeText(SettingsKey, QStringLiteral("CustomerName"), value);
        return Outcome{store.commit() ? 0 : 1, store.writeFailureText()};
    };
    const FullDiskCase cases[] = {
        {"kelvamoran --backup",
         [&](const QString& folder) {
             ASSERT_EQ(run({QStringLiteral("--backup"), folder}).exitCode, 0);
             // The new row makes a fresh backup differ from the first, so an unchanged folder
             // shows the old files were kept.
             connect()->execute(
                 QStringLiteral("INSERT INTO \"Clients\" (\"NAME\") VALUES ('New')"));
         },
         [&](const QString& folder) {
             const CommandRun backup = run({QStringLiteral("--backup"), folder});
             // No table may be reported as written on a full disk.
             EXPECT_FALSE(backup.out.contains(QStringLiteral("rows written")))
                 << backup.out.toStdString();
             return Outcome{backup.exitCode, backup.err};
         }},
        {"a settings write",
         [&](const QString& folder) {
             ASSERT_EQ(writeSettings(folder, QStringLiteral("Old")).status, 0);
         },
         [&](const QString& folder) { return writeSettings(folder, QStringLiteral("New")); }},
        {"kelvamoran --set-supervisor-password",
         [&](const QString& folder) {
             ASSERT_EQ(writeSettings(folder, QStringLiteral("Old")).status, 0);
         },
         [&](const QString& folder) {
             // SetPasswordFromTerminal runs inside the test process, so the variable is set here.
             // It is put back to the fixture's file afterwards for later cases.
             qputenv("KELVAMORAN_SETTINGS", settingsIn(folder).toLocal8Bit());
             int input[2];
             int output[2];
             EXPECT_EQ(::pipe(input), 0);
             EXPECT_EQ(::pipe(output), 0);
             // The terminal input is the same line twice, 8 bytes; closing the write end gives the
             // command end-of-file after it.
             EXPECT_EQ(::write(input[1], "abc\nabc\n", 8), 8);
             ::close(input[1]);
             const int status =
                 SetPasswordFromTerminal(QStringLiteral("Supervisor"), input[0], output[1]);
             ::close(output[1]);
             QByteArray said;
             char buffer[4096];
             // Reads until read returns 0 at end-of-file, or -1.
             for (ssize_t n = 0; (n = ::read(output[0], buffer, sizeof buffer)) > 0;) {
                 said.append(buffer, n);
             }
             ::close(input[0]);
             ::close(output[0]);
             qputenv("KELVAMORAN_SETTINGS", m_settings.path().toLocal8Bit());
             return Outcome{status, QString::fromUtf8(said)};
         }},
    };
    // Each case makes its own SmallDisk and folder.
    for (const FullDiskCase& c : cases) {
        SCOPED_TRACE(c.writer);
        const kvtest::SmallDisk disk;
        ASSERT_TRUE(disk.ready()) << disk.why().toStdString();
        const QString folder = disk.path(QStringLiteral("files"));
        ASSERT_TRUE(QDir().mkpath(folder));
        c.prepare(folder);
        // The folder after the good write, kept to compare with the folder after the failed one.
        const QMap<QString, QByteArray> good = filesIn(folder);
        ASSERT_FALSE(good.isEmpty());
        ASSERT_TRUE(disk.fill());

        const Outcome outcome = c.write(folder);
        EXPECT_NE(outcome.status, 0);
        EXPECT_TRUE(outcome.said.contains(QStringLiteral("No space left on device")))
            << outcome.said.toStdString();
        EXPECT_EQ(filesIn(folder), good); // nothing replaced, nothing left beside
    }
}

// A backup stopped by a fault hook after its third table must leave the earlier .bak files
// unchanged, with only its own temporary files beside them. The next full backup must clear those
// and finish.
TEST_F(BackupCommand, AKilledBackupLeavesTheEarlierFilesAndNoneOfItsOwn)
{
    const QString folder = m_folder.path();
    ASSERT_EQ(run({QStringLiteral("--backup"), folder}).exitCode, 0);
    const QMap<QString, QByteArray> earlier = filesIn(folder);
    {
        const std::unique_ptr<Database> database = connect();
        // The new table adds a file the earlier backup lacks, and the extra row changes Clients.
        database->execute(QStringLiteral("CREATE TABLE \"Aardvark\" (\"A\" character varying(5))"));
        database->execute(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\") VALUES ('Later')"));
    }
    // Killed once the third file is written aside: the new table's and two more.
    const CommandRun killed =
        run({QStringLiteral("--backup"), folder},
            {{{QStringLiteral("KELVAMORAN_FAULT"), QStringLiteral("backup.table-written:3")}}});
    // KELVAMORAN_FAULT makes the program end abnormally at the named point, so the run reports -1.
    EXPECT_EQ(killed.exitCode, -1);
    QMap<QString, QByteArray> after = filesIn(folder);
    int aside = 0;
    // Counts and removes the temporary files, whose names hold .bak.kvpart-; erase returns the
    // next iterator, so the loop advances only past entries it keeps.
    for (auto it = after.begin(); it != after.end();) {
        if (it.key().contains(QLatin1String(".bak.kvpart-"))) {
            ++aside;
            it = after.erase(it);
        } else {
            ++it;
        }
    }
    EXPECT_EQ(aside, 3);
    // With those removed, the folder must match the earlier backup exactly.
    EXPECT_EQ(after, earlier);

    // The next backup clears what the killed one left and writes every table.
    const CommandRun next = run({QStringLiteral("--backup"), folder});
    ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
    after = filesIn(folder);
    // One file more than before, Aardvark.bak for the new table.
    EXPECT_EQ(after.size(), earlier.size() + 1);
    EXPECT_TRUE(after.contains(QStringLiteral("Aardvark.bak")));
    for (const QString& name : after.keys()) {
        EXPECT_FALSE(name.contains(QLatin1String(".kvpart-"))) << name.toStdString();
        // 0x0077 masks Qt's group and other permission bits, so no backup file may grant access to
        // group or others.
        EXPECT_EQ(QFileInfo(QDir(folder).filePath(name)).permissions().toInt() & 0x0077, 0)
            << name.toStdString() << " may be read by others";
    }
}

// Values the backup or restore had to alter are still written, but the run ends with status 4 and
// names each altered value.
TEST_F(BackupCommand, ValuesThatHadToChangeEndWithTheirOwnStatus)
{
    const QString folder = m_folder.path();
    ASSERT_EQ(run({QStringLiteral("--backup"), folder}).exitCode, 0);
    // Ł and ź lie outside Windows-1252 while ó lies inside it, so only CITY in row 1 is reported.
    connect()->execute(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\",\"CITY\") VALUES (?,?)"),
                       {QStringLiteral("Kraków"), QStringLiteral(u"Łódź")});
    const CommandRun backup = run({QStringLiteral("--backup"), folder});
    EXPECT_EQ(backup.exitCode, 4);
    EXPECT_TRUE(backup.err.contains(QStringLiteral(
        "Table Clients, row 1, column CITY: characters outside Windows-1252 were written as")))
        << backup.err.toStdString();
    EXPECT_TRUE(backup.out.contains(QStringLiteral("Clients: 1 rows written")));

    // A hand-written Products.bak: a line of column names, a line of widths, and one data row
    // whose value holds a NUL.
    const QString file = QDir(folder).filePath(QStringLiteral("Products.bak"));
    QFile nul(file);
    ASSERT_TRUE(nul.open(QIODevice::WriteOnly));
    nul.write(QByteArray("NAME\x0B\r\n30\r\nSand") + QByteArray(1, '\0') + "pit\x0B\r\n");
    nul.close();
    const CommandRun restore = run({QStringLiteral("--restore"), file});
    EXPECT_EQ(restore.exitCode, 4) << restore.err.toStdString();
    EXPECT_TRUE(restore.out.startsWith(QStringLiteral("Products: 1 rows restored from ")));
    EXPECT_TRUE(restore.err.contains(QStringLiteral(
        "Line 3, column NAME: a NUL character, which the database cannot store, was restored as "
        "a space.")))
        << restore.err.toStdString();
}

// A damaged file for the table: head, then kilobytes blocks of 1024 filler bytes, then tail;
// message is text that standard error must hold.
struct DamagedFileCase
{
    const char* damage;
    const char* table;
    QByteArray head; // what comes before the huge part
    char filler;     // the huge part: this byte, again and again
    qsizetype kilobytes;
    QByteArray tail;
    const char* message;
};

// Restores files with one enormous part under a 1536 MB address-space limit. Each must be refused
// with status 1 and a message under 1000 characters. Timings and peak memory are printed and
// recorded, not checked.
TEST_F(BackupCommand, HugeDamagedLinesNeitherExhaustMemoryNorFloodTheMessage)
{
    const QString folder = m_folder.path();
    ASSERT_EQ(run({QStringLiteral("--backup"), folder}).exitCode, 0);
    // A well-formed Clients head: a line naming 8 columns, then a line of widths.
    const QByteArray clientsHeader = "NAME\x0B"
                                     "ACCOUNT\x0BSTREET\x0B"
                                     "CITY\x0BPOSTCODE\x0BPHONE\x0B"
                                     "FAX\x0Bserial\x0B\r\n40\x0B"
                                     "6\x0B"
                                     "30\x0B"
                                     "20\x0B"
                                     "8\x0B"
                                     "15\x0B"
                                     "20\x0B\r\n";
    // In the first case, 250 × 1024 blocks of 1024 separators make 262144000 bytes, the count the
    // expected message gives.
    const DamagedFileCase cases[] = {
        {"a 250 MB line of separators", "Clients", clientsHeader, '\x0B', 250 * 1024, "\r\n",
         "it holds 262144000 values where the first line names 8 columns"},
        {"a 250 MB first line of separators",
         "Clients",
         {},
         '\x0B',
         250 * 1024,
         "\r\n30\r\n",
         "Line 1 of the file is longer than 1048576 bytes"},
        {"a 500 kB column name",
         "Clients",
         {},
         'N',
         500,
         "\x0B\r\n30\r\n",
         "names a column longer than 63 bytes"},
        {"a 500 kB type code", "Clients", "NAME\x0B\r\n", '7', 500, "x\r\n",
         "as the width of column \"NAME\"; a width is a whole number"},
        {"a 5 MB value the server refuses", "Tickets", "TICKETNO\x0BNUMNET\x0B\r\n6\x0BN\r\n1\x0B",
         'x', 5 * 1024, "\x0B\r\n", "invalid input syntax for type numeric: \"xxxxxxxxxx"},
    };
    for (const DamagedFileCase& c : cases) {
        SCOPED_TRACE(c.damage);
        const QString file = QDir(folder).filePath(QLatin1String(c.table) + QStringLiteral(".bak"));
        {
            // Scoped so that the QFile destructor closes the file before the program reads it.
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.head);
            const QByteArray block(1024, c.filler);
            for (qsizetype i = 0; i < c.kilobytes; ++i) {
                // Written in 1024-byte blocks, so a 250 MB file is never held whole in the test's
                // memory.
                ASSERT_EQ(out.write(block), block.size());
            }
            out.write(c.tail);
        }
        QElapsedTimer timer;
        timer.start();
        // No extra environment, and a 1536 MB limit.
        const CommandRun restore = run({QStringLiteral("--restore"), file}, {{}, 1536});
        const qint64 elapsed = timer.elapsed();
        // Takes the text from the last "peak " on, which is GNU time's line when present; it is
        // only printed.
        const QString peak = restore.err.mid(restore.err.lastIndexOf(QLatin1String("peak ")));
        std::cout << "[ measure  ] " << c.damage << ": " << elapsed << " ms under a 1536 MB limit, "
                  << peak.trimmed().toStdString() << "\n";
        // Stores the time in gtest's report as a property named after the case.
        RecordProperty(c.damage, static_cast<int>(elapsed));
        EXPECT_EQ(restore.exitCode, 1);
        EXPECT_TRUE(restore.err.contains(QLatin1String(c.message)))
            << restore.err.left(400).toStdString();
        // The message must stay short however huge the damaged line is; only its first 400
        // characters are printed on failure.
        EXPECT_LT(restore.err.size(), 1000) << restore.err.left(400).toStdString();
        QFile::remove(file);
    }
}

} // namespace
