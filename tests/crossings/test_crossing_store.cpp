// What becomes of crossings in the database: kept through a server that is
// away, closed after a run that ended mid-crossing, and never in a backup.
#include "core/errors.h"
#include "crossings/crossing_watch.h"
#include "db/crossing_store.h"
#include "db/database.h"
#include "db/table_backup.h"
#include "db/table_restore.h"
#include "support/db_fixture.h"
#include "support/scripted_platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

class CrossingStoreTest : public kvtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        kvtest::TestPlatform().now = m_wall;
    }

    // The tracker reads weight at `at` of its clock; the wall clock moves with it.
    void read(qint64 at, double weight)
    {
        kvtest::TestPlatform().now = m_wall.addMSecs(at);
        m_tracker.weightRead(1, at, weight, std::nullopt);
    }

    std::vector<CrossingRecord> stored()
    {
        CrossingFilter filter;
        filter.from = m_wall.addDays(-1);
        filter.to = m_wall.addDays(1);
        filter.now = m_wall.addDays(1);
        return CrossingStore(db()).read(filter);
    }

    const QDateTime m_wall = QDateTime(QDate(2026, 12, 10), QTime(14, 0));
    CrossingTracker m_tracker;
};

TEST_F(CrossingStoreTest, ACrossingWhileTheServerIsAwayIsWrittenWhenItIsBack)
{
    CrossingWatch watch(m_tracker, db(), QStringLiteral("bridge-pc"));
    QStringList lines;
    QObject::connect(&watch, &CrossingWatch::diagnosticLine,
                     [&](const QString& line) { lines << line; });
    admin().allowConnections(databaseName(), false);
    admin().terminateSessions(databaseName());
    for (qint64 at = 0; at <= 10000; at += 500) {
        read(at, at < 6000 ? 24000 : 0);
    }
    watch.ticketSaved(QStringLiteral("000301"), 1);
    EXPECT_FALSE(watch.flush());
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString(); // once, not per attempt
    EXPECT_TRUE(
        lines.first().startsWith(QStringLiteral("Crossings not stored, kept to try again")));

    admin().allowConnections(databaseName(), true);
    EXPECT_TRUE(watch.flush());
    EXPECT_EQ(lines.last(), QStringLiteral("Crossings stored again"));
    const std::vector<CrossingRecord> crossings = stored();
    ASSERT_EQ(crossings.size(), 1U);
    EXPECT_EQ(crossings[0].started, m_wall);
    EXPECT_EQ(crossings[0].ended, m_wall.addMSecs(6000));
    EXPECT_EQ(crossings[0].highestStableWeight, QStringLiteral("24000"));
    EXPECT_EQ(crossings[0].tickets, QStringList{QStringLiteral("000301")});
}

// The program records crossings on a connection of their own: a window's
// transaction that is rolled back (a ticket whose print failed) while a truck
// crosses takes no crossing with it, and a crossing's failure aborts no save.
TEST_F(CrossingStoreTest, ACrossingOnItsOwnConnectionOutlivesAWindowsRolledBackTransaction)
{
    Database recorder(QStringLiteral("RecorderConnection"));
    recorder.open(db().parameters());
    CrossingWatch watch(m_tracker, recorder, QStringLiteral("bridge-pc"));
    EXPECT_THROW(db().inTransaction([&] {
        db().execute(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\") VALUES ('NOT KEPT')"));
        for (qint64 at = 0; at <= 8000; at += 500) {
            read(at, at < 5000 ? 21000 : 0);
        }
        throw Error(QStringLiteral("the print failed"));
    }),
                 Error);
    EXPECT_EQ(watch.tracked(), 1U); // kept only for a ticket within the minute
    const std::vector<CrossingRecord> crossings = stored();
    ASSERT_EQ(crossings.size(), 1U);
    EXPECT_EQ(crossings[0].status, CrossingStatus::Ended);
}

TEST_F(CrossingStoreTest, ACrossingLeftOpenByAnEndedRunIsClosedAsInterruptedAtTheNextStart)
{
    {
        CrossingWatch watch(m_tracker, db(), QStringLiteral("bridge-pc"));
        read(0, 15000);
        read(1500, 15000);
    } // the program ends with the truck on the scale
    CrossingStore(db()).begin(1, QStringLiteral("office-pc"), m_wall, 9000);
    ASSERT_EQ(stored().at(0).status, CrossingStatus::Open);
    CrossingTracker nextRun;
    CrossingWatch watch(nextRun, db(), QStringLiteral("bridge-pc"));
    const std::vector<CrossingRecord> crossings = stored();
    ASSERT_EQ(crossings.size(), 2U);
    EXPECT_EQ(crossings[0].status, CrossingStatus::Interrupted);
    EXPECT_EQ(crossings[0].highestStableWeight, QStringLiteral("15000"));
    // Another workstation's crossing is its own to close.
    EXPECT_EQ(crossings[1].status, CrossingStatus::Open);
}

TEST_F(CrossingStoreTest, NoBackupFileCarriesOrRestoresThem)
{
    const qint64 number = CrossingStore(db()).insertEnded(1, QStringLiteral("bridge-pc"), m_wall,
                                                          m_wall.addSecs(40), 20000, 20000, false);
    CrossingStore(db()).linkTicket(number, QStringLiteral("000302"), m_wall.addSecs(20));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    BackupTablesToFolder(db(), folder.path());
    const QStringList written = QDir(folder.path()).entryList({QStringLiteral("*.bak")});
    EXPECT_TRUE(written.contains(QStringLiteral("Tickets.bak")));
    for (const QString& table : {CrossingsTable, CrossingTicketsTable}) {
        SCOPED_TRACE(table.toStdString());
        const QString file = QDir(folder.path()).filePath(table + QStringLiteral(".bak"));
        EXPECT_FALSE(written.contains(table + QStringLiteral(".bak")));
        QFile forged(file);
        ASSERT_TRUE(forged.open(QIODevice::WriteOnly));
        forged.write("CROSSINGNO\r\n");
        forged.close();
        try {
            RestoreTableFromFile(db(), file);
            ADD_FAILURE() << "restored from a file";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("The table \"%1\" is never restored from a file.").arg(table));
        }
    }
    EXPECT_EQ(stored().size(), 1U);
}

} // namespace
