// Times the backup and the restore of Tickets against psql's \copy of the same
// table, in one run on one server, and reports the client's peak memory.
//   bench_backup [TICKETS]   (default 1000000; the database is generated once)
// Connection: KELVAMORAN_BENCH_PGHOST, _PGPORT, _PGUSER, _PGPASSWORD.
#include "db/database.h"
#include "db/schema.h"
#include "db/table_backup.h"
#include "db/table_restore.h"
#include "site_generator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <sys/resource.h>

namespace {

QTextStream out(stdout);

// Peak resident set size of this process so far; on Linux ru_maxrss is in kilobytes, hence the
// division by 1024 in the report. Being a peak, it never falls, so later readings show only
// growth.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

kv::ConnectionParameters parameters(const QString& database)
{
    kv::ConnectionParameters p;
    p.host = qEnvironmentVariable("KELVAMORAN_BENCH_PGHOST", QStringLiteral("127.0.0.1"));
    p.port = qEnvironmentVariableIntValue("KELVAMORAN_BENCH_PGPORT");
    p.userName = qEnvironmentVariable("KELVAMORAN_BENCH_PGUSER", QStringLiteral("postgres"));
    p.password = qEnvironmentVariable("KELVAMORAN_BENCH_PGPASSWORD");
    p.databaseName = database;
    return p;
}

// Returns psql's wall time in milliseconds, including process start-up. -X skips psqlrc and -1
// runs all commands in one transaction. ON_ERROR_STOP makes a failing command end psql with a
// nonzero exit, which is thrown with psql's stderr.
qint64 psql(const QString& database, const QStringList& commands)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const kv::ConnectionParameters p = parameters(database);
    // The password reaches psql through PGPASSWORD, so it never prompts, which would block the
    // unbounded wait below.
    env.insert(QStringLiteral("PGPASSWORD"), p.password);
    process.setProcessEnvironment(env);
    QStringList arguments{QStringLiteral("-X"),
                          QStringLiteral("-q"),
                          QStringLiteral("-1"),
                          QStringLiteral("-v"),
                          QStringLiteral("ON_ERROR_STOP=1"),
                          QStringLiteral("-h"),
                          p.host,
                          QStringLiteral("-p"),
                          QString::number(p.port),
                          QStringLiteral("-U"),
                          p.userName,
                          QStringLiteral("-d"),
                          database};
    for (const QString& command : commands) {
        arguments << QStringLiteral("-c") << command;
    }
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral("psql"), arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        throw kv::Error(QStringLiteral("psql failed: ") +
                        QString::fromLocal8Bit(process.readAllStandardError()));
    }
    return timer.elapsed();
}

// Skips everything when a database of that name already exists, whatever it holds. main puts the
// ticket count into the name, so each count gets its own database.
void prepare(const QString& name, int tickets)
{
    kv::Database admin(QStringLiteral("benchAdmin"));
    admin.open(parameters(QStringLiteral("postgres")));
    kv::SqlQuery probe(admin.connectionName(), QStringLiteral("probe"));
    probe.setSql(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name});
    probe.open();
    if (!probe.isEmpty()) {
        return;
    }
    admin.execute(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
    kv::Database db(QStringLiteral("benchFill"));
    db.open(parameters(name));
    kv::CreateSchema(db);
    kvbench::SiteSize size;
    size.tickets = tickets;
    out << "generating " << tickets << " tickets..." << Qt::endl;
    kvbench::FillSite(db, size);
    // Fresh statistics after the bulk load, before anything is timed.
    db.execute(QStringLiteral("VACUUM ANALYZE"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 from toInt(), and so an empty Tickets table.
    const int tickets = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const QString name = QStringLiteral("kv_bench_backup_%1").arg(tickets);
    try {
        prepare(name, tickets);
        QTemporaryDir folder;
        const QString psqlFile = QDir(folder.path()).filePath(QStringLiteral("psql.copy"));
        const QString ticketsFile = QDir(folder.path()).filePath(QStringLiteral("Tickets.bak"));

        kv::Database db;
        db.open(parameters(name));
        // Taken after the connection is open, so later readings show only what backup and restore
        // add.
        const long baseline = peakKilobytes();

        // \copy runs inside the psql client and writes a local file, as the program's backup does.
        const qint64 copyOut =
            psql(name, {QStringLiteral("\\copy \"Tickets\" TO '%1'").arg(psqlFile)});

        QElapsedTimer timer;
        timer.start();
        const kv::BackupReport report = kv::BackupTablesToFolder(db, folder.path());
        const qint64 backup = timer.elapsed();
        if (report.failed()) {
            throw kv::Error(QStringLiteral("backup failed"));
        }
        const long afterBackup = peakKilobytes();

        // The plain load, without the audit trail's row events that a \copy
        // made outside the program would add; the restore is one event.
        const qint64 copyIn =
            psql(name, {QStringLiteral("ALTER TABLE \"Tickets\" DISABLE TRIGGER \"kv_audit\""),
                        QStringLiteral("DELETE FROM \"Tickets\""),
                        QStringLiteral("\\copy \"Tickets\" FROM '%1'").arg(psqlFile),
                        QStringLiteral("ALTER TABLE \"Tickets\" ENABLE TRIGGER \"kv_audit\"")});

        timer.restart();
        // Runs after the psql reload, so it replaces the rows \copy just loaded with those from
        // Tickets.bak, written by the backup above.
        const kv::RestoreReport restored = kv::RestoreTableFromFile(db, ticketsFile);
        const qint64 restore = timer.elapsed();
        const long afterRestore = peakKilobytes();

        // Sizes use integer division, so a file under 1 MB shows as 0; a ratio above 1 means the
        // program took longer than psql.
        out << "Tickets rows:            " << restored.rows << '\n'
            << "file sizes (MB):         psql " << QFileInfo(psqlFile).size() / 1048576
            << ", backup " << QFileInfo(ticketsFile).size() / 1048576 << '\n'
            << "psql \\copy out (ms):     " << copyOut << '\n'
            << "backup, all tables (ms): " << backup << "  ratio "
            << QString::number(double(backup) / copyOut, 'f', 2) << '\n'
            << "psql \\copy in (ms):      " << copyIn
            << "  (DELETE and COPY in one transaction, no audit events)\n"
            << "restore Tickets (ms):    " << restore << "  ratio "
            << QString::number(double(restore) / copyIn, 'f', 2) << '\n'
            << "client peak RSS (MB):    start " << baseline / 1024 << ", after backup "
            << afterBackup / 1024 << ", after restore " << afterRestore / 1024 << Qt::endl;
    } catch (const std::exception& error) {
        // The temporary folder is declared inside the try, so its files are removed as the block
        // unwinds before this line.
        out << "failed: " << error.what() << Qt::endl;
        return 1;
    }
    return 0;
}
