// The pictures table: stored with their ticket or crossing, read back one
// ticket at a time, removed by age with one audit event, kept out of backups.
#include "audit/audit_fixture.h"
#include "core/errors.h"
#include "db/audit_schema.h"
#include "db/picture_store.h"
#include "db/schema.h"
#include "db/table_backup.h"
#include "db/table_restore.h"
#include "snapshot_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kv;
using namespace kvtest;

namespace {

class PictureStoreTest : public AuditFixture
{
protected:
    void age(qint64 number, int days)
    {
        db().execute(QStringLiteral("UPDATE \"Pictures\" SET \"TAKEN\" = now() - "
                                    "make_interval(days => ?) WHERE \"NUMBER\" = ?"),
                     {days, number});
    }
};

TEST_F(PictureStoreTest, PicturesComeBackWithTheirTicketOrCrossingOnly)
{
    EXPECT_TRUE(ExistingTables(db()).contains(PicturesTable));
    PictureStore store(db());
    const QByteArray a = SampleJpeg(20, 10);
    const QByteArray b = SampleJpeg(30, 10);
    const qint64 first = store.addForTicket(QStringLiteral("000042"), 1, a);
    const qint64 second = store.addForTicket(QStringLiteral("000042"), 2, b);
    store.addForTicket(QStringLiteral("000043"), 1, b);
    store.addForCrossing(42, 2, a);
    EXPECT_LT(first, second);

    const std::vector<Picture> ticket = store.ofTicket(QStringLiteral("000042"));
    ASSERT_EQ(ticket.size(), 2U);
    EXPECT_EQ(ticket[0].number, first);
    EXPECT_EQ(ticket[0].jpeg, a);
    EXPECT_EQ(ticket[0].scaleNumber, 1);
    EXPECT_EQ(ticket[1].jpeg, b);
    EXPECT_EQ(ticket[1].scaleNumber, 2);
    EXPECT_LE(qAbs(ticket[0].taken.secsTo(QDateTime::currentDateTimeUtc())), 300);
    const std::vector<Picture> crossing = store.ofCrossing(42);
    ASSERT_EQ(crossing.size(), 1U);
    EXPECT_EQ(crossing[0].crossingNo, std::optional<qint64>(42));
    EXPECT_TRUE(crossing[0].ticketNo.isEmpty());
    EXPECT_TRUE(store.ofTicket(QStringLiteral("000044")).empty());

    // Only what a picture belongs to is accepted by the table itself.
    EXPECT_THROW(db().execute(QStringLiteral("INSERT INTO \"Pictures\" (\"SCALE\", \"JPEG\") "
                                             "VALUES (1, '\\xffd8ff')")),
                 Error);
    EXPECT_THROW(store.addForTicket(QStringLiteral("000045"), 3, a), Error);
}

TEST_F(PictureStoreTest, OldPicturesAreRemovedWithOneAuditEvent)
{
    PictureStore store(db());
    const QByteArray jpeg = SampleJpeg(8, 8);
    const qint64 old1 = store.addForTicket(QStringLiteral("000001"), 1, jpeg);
    const qint64 old2 = store.addForCrossing(7, 2, jpeg);
    const qint64 recent = store.addForTicket(QStringLiteral("000002"), 1, jpeg);
    store.addForTicket(QStringLiteral("000003"), 1, jpeg);
    age(old1, 400);
    age(old2, 366);
    age(recent, 364);
    const qint64 before = lastEventNumber();

    const PictureRemoval removal = store.removeOlderThan(365);
    EXPECT_EQ(removal.count, 2);
    const QDateTime expected = QDateTime::currentDateTimeUtc().addDays(-365);
    EXPECT_LE(qAbs(removal.cutOff.secsTo(expected)), 300);
    EXPECT_TRUE(store.ofTicket(QStringLiteral("000001")).empty());
    EXPECT_TRUE(store.ofCrossing(7).empty());
    EXPECT_EQ(store.ofTicket(QStringLiteral("000002")).size(), 1U);
    EXPECT_EQ(store.ofTicket(QStringLiteral("000003")).size(), 1U);

    const std::vector<StoredEvent> added = events(before);
    ASSERT_EQ(added.size(), 1U);
    EXPECT_EQ(added[0].kind, AuditKind::PicturesRemoved);
    EXPECT_EQ(added[0].table, PicturesTable);
    EXPECT_EQ(added[0].after.value(QStringLiteral("count")).toString(), QStringLiteral("2"));
    EXPECT_EQ(added[0].after.value(QStringLiteral("cut-off")).toString(),
              removal.cutOff.toUTC().toString(Qt::ISODate));

    // Nothing older left: still one event, saying none.
    EXPECT_EQ(store.removeOlderThan(365).count, 0);
    const std::vector<StoredEvent> again = events(before);
    ASSERT_EQ(again.size(), 2U);
    EXPECT_EQ(again[1].after.value(QStringLiteral("count")).toString(), QStringLiteral("0"));
}

TEST_F(PictureStoreTest, BackupsLeaveThePicturesOutAndARestoreRefusesThem)
{
    PictureStore(db()).addForTicket(QStringLiteral("000001"), 1, SampleJpeg(8, 8));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    BackupTablesToFolder(db(), folder.path());
    const QStringList written = QDir(folder.path()).entryList({QStringLiteral("*.bak")});
    EXPECT_TRUE(written.contains(QStringLiteral("Tickets.bak")));
    EXPECT_FALSE(written.contains(QStringLiteral("Pictures.bak")));

    QFile forged(QDir(folder.path()).filePath(QStringLiteral("Pictures.bak")));
    ASSERT_TRUE(forged.open(QIODevice::WriteOnly));
    forged.write("NUMBER,TAKEN,SCALE,TICKETNO,CROSSINGNO,JPEG\r\n");
    forged.close();
    try {
        RestoreTableFromFile(db(), forged.fileName());
        ADD_FAILURE() << "the pictures were restored from a file";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("The table \"Pictures\" is never restored from a file."));
    }
    EXPECT_EQ(PictureStore(db()).ofTicket(QStringLiteral("000001")).size(), 1U);
}

} // namespace
