// Pictures fetched from cameras served by the test itself: a good camera, one
// that hangs, one that fails, one that answers with a web page, and none.
#include "audit/audit_fixture.h"
#include "camera/camera_snapshots.h"
#include "config/settings.h"
#include "db/audit_schema.h"
#include "db/picture_store.h"
#include "snapshot_server.h"
#include "support/wait_until.h"
#include "tickets/ticket_fixture.h"
#include "tickets/ticket_store.h"

#include <QJsonDocument>

using namespace kv;
using namespace kvtest;

namespace {

const QString User = QStringLiteral("watcher");
const QString Password = QStringLiteral("s3cret-Pw");

class CameraSnapshotsTest : public AuditFixture
{
protected:
    void SetUp() override
    {
        AuditFixture::SetUp();
        m_cameras = std::make_unique<CameraSnapshots>(db(), m_settings);
        QObject::connect(m_cameras.get(), &CameraSnapshots::diagnosticLine,
                         [this](const QString& line) { m_lines.append(line); });
    }
    void TearDown() override
    {
        m_cameras.reset();
        AuditFixture::TearDown();
    }

    // Saves a ticket the way the ticket window does, then asks for its picture.
    QString saveTicket(int scaleNumber)
    {
        TicketStore store(db());
        TicketForm form = SampleForm();
        form.ticketNo = store.nextTicketNo().value_or(QString());
        form.scaleNumber = scaleNumber;
        const QString number = store.save(form, false, [](const TicketPrintout&) {}).ticketNo;
        m_cameras->takeForTicket(number, scaleNumber);
        return number;
    }
    bool fetchesDone(int milliseconds = 10000)
    {
        return waitUntil([this] { return m_cameras->pending() == 0; }, milliseconds);
    }
    int ticketRows()
    {
        return column(QStringLiteral("SELECT count(*) FROM \"Tickets\"")).value(0).toInt();
    }
    std::vector<StoredEvent> cameraEvents()
    {
        std::vector<StoredEvent> found;
        for (const StoredEvent& event : events()) {
            if (event.kind == AuditKind::CameraNotAnswering) {
                found.push_back(event);
            }
        }
        return found;
    }
    // Every text a person can read about the cameras: lines and events.
    QString everythingSaid()
    {
        QStringList texts = m_lines;
        for (const StoredEvent& event : cameraEvents()) {
            texts << event.reason << event.ticketNumber
                  << QString::fromUtf8(QJsonDocument(event.after).toJson())
                  << QString::fromUtf8(QJsonDocument(event.before).toJson());
        }
        return texts.join(QLatin1Char('\n'));
    }

    SettingsRecord m_settings;
    std::unique_ptr<CameraSnapshots> m_cameras;
    QStringList m_lines;
};

TEST_F(CameraSnapshotsTest, AGoodCameraStoresItsPictureWithTheTicketOrCrossingAndScale)
{
    const QByteArray jpeg = SampleJpeg(64, 48);
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8\xFF"));
    SnapshotServer camera1(SnapshotServer::Kind::Jpeg, jpeg);
    SnapshotServer camera2(SnapshotServer::Kind::Jpeg, SampleJpeg(32, 24));
    m_settings.CameraSnapshotURL1 = camera1.address(User, Password);
    m_settings.CameraSnapshotURL2 = camera2.address();

    const QString onScale2 = saveTicket(2);
    const QString onScale1 = saveTicket(1);
    m_cameras->takeForCrossing(4711, 1);
    ASSERT_TRUE(fetchesDone());

    // Each scale's own camera took the picture.
    EXPECT_EQ(camera1.requests(), 2);
    EXPECT_EQ(camera2.requests(), 1);
    PictureStore pictures(db());
    const std::vector<Picture> first = pictures.ofTicket(onScale1);
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(first[0].scaleNumber, 1);
    EXPECT_EQ(first[0].jpeg, jpeg);
    EXPECT_EQ(first[0].ticketNo, onScale1);
    EXPECT_FALSE(first[0].crossingNo.has_value());
    const std::vector<Picture> second = pictures.ofTicket(onScale2);
    ASSERT_EQ(second.size(), 1U);
    EXPECT_EQ(second[0].scaleNumber, 2);
    EXPECT_EQ(second[0].jpeg, SampleJpeg(32, 24));
    const std::vector<Picture> crossing = pictures.ofCrossing(4711);
    ASSERT_EQ(crossing.size(), 1U);
    EXPECT_EQ(crossing[0].scaleNumber, 1);
    EXPECT_TRUE(crossing[0].ticketNo.isEmpty());
    EXPECT_EQ(crossing[0].crossingNo, std::optional<qint64>(4711));
    EXPECT_TRUE(pictures.ofCrossing(4712).empty());

    EXPECT_TRUE(m_lines.isEmpty()) << m_lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(cameraEvents().empty());
}

struct BadCamera
{
    const char* name;
    std::optional<SnapshotServer::Kind> kind; // none: nothing listens on the port
    const char* problem;
};

TEST_F(CameraSnapshotsTest, ABadCameraLeavesTicketsWithoutPicturesAndIsReportedOncePerOutage)
{
    const BadCamera cases[] = {
        {"hangs", SnapshotServer::Kind::Hang, "no answer within 2 seconds"},
        {"fails", SnapshotServer::Kind::Error, "it answered with HTTP status 500"},
        {"sends a web page", SnapshotServer::Kind::Html, "its answer is not a JPEG picture"},
        {"is switched off", std::nullopt, "the connection was refused"},
    };
    const QByteArray jpeg = SampleJpeg(40, 30);
    for (const BadCamera& c : cases) {
        SCOPED_TRACE(c.name);
        m_lines.clear();
        const std::size_t eventsBefore = cameraEvents().size();
        const int ticketsBefore = ticketRows();
        auto camera =
            std::make_unique<SnapshotServer>(c.kind.value_or(SnapshotServer::Kind::Jpeg), jpeg);
        m_settings.CameraSnapshotURL1 = camera->address(User, Password);
        if (!c.kind) {
            camera.reset(); // the port is free again: nothing answers there
        }

        // Three tickets during the outage.
        QStringList numbers;
        for (int i = 0; i < 3; ++i) {
            numbers << saveTicket(1);
        }
        EXPECT_EQ(ticketRows(), ticketsBefore + 3);
        ASSERT_TRUE(fetchesDone());
        for (const QString& number : numbers) {
            EXPECT_TRUE(PictureStore(db()).ofTicket(number).empty()) << number.toStdString();
        }
        ASSERT_EQ(m_lines.size(), 1) << m_lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(m_lines[0].startsWith(QStringLiteral("Camera 1 (http://127.0.0.1:")))
            << m_lines[0].toStdString();
        EXPECT_TRUE(m_lines[0].contains(QLatin1String(c.problem))) << m_lines[0].toStdString();
        const std::vector<StoredEvent> outages = cameraEvents();
        ASSERT_EQ(outages.size(), eventsBefore + 1);
        EXPECT_EQ(outages.back().reason, QLatin1String(c.problem));
        EXPECT_EQ(outages.back().table, PicturesTable);
        EXPECT_EQ(outages.back().after.value(QStringLiteral("camera")).toString(),
                  QStringLiteral("1"));
        EXPECT_TRUE(m_cameras->isDown(1));

        if (camera) {
            // Back again: said once, and the next tickets get their pictures.
            camera->setKind(SnapshotServer::Kind::Jpeg);
            const QString back = saveTicket(1);
            const QString after = saveTicket(1);
            ASSERT_TRUE(fetchesDone());
            EXPECT_EQ(PictureStore(db()).ofTicket(back).size(), 1U);
            EXPECT_EQ(PictureStore(db()).ofTicket(after).size(), 1U);
            ASSERT_EQ(m_lines.size(), 2) << m_lines.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(m_lines[1].startsWith(QStringLiteral("Camera 1 (http://127.0.0.1:")));
            EXPECT_TRUE(m_lines[1].endsWith(QStringLiteral("answers again.")));
            EXPECT_FALSE(m_cameras->isDown(1));
            EXPECT_EQ(cameraEvents().size(), eventsBefore + 1);
        } else {
            // The next outage of this camera starts fresh.
            m_cameras = std::make_unique<CameraSnapshots>(db(), m_settings);
            QObject::connect(m_cameras.get(), &CameraSnapshots::diagnosticLine,
                             [this](const QString& line) { m_lines.append(line); });
        }
        const QString said = everythingSaid();
        EXPECT_FALSE(said.contains(Password)) << said.toStdString();
        EXPECT_FALSE(said.contains(User)) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("channel"))) << said.toStdString();
    }
}

TEST_F(CameraSnapshotsTest, AnEmptyAddressOrAScaleWithoutCameraFetchesNothing)
{
    SnapshotServer camera(SnapshotServer::Kind::Jpeg, SampleJpeg(16, 16));
    m_settings.CameraSnapshotURL2 = camera.address();
    const QString number = saveTicket(1);
    m_cameras->takeForTicket(number, 0);
    m_cameras->takeForTicket(number, 3);
    m_cameras->takeForCrossing(5, 1);
    EXPECT_EQ(m_cameras->pending(), 0);
    processPendingEvents();
    EXPECT_EQ(camera.requests(), 0);
    EXPECT_TRUE(PictureStore(db()).ofTicket(number).empty());
    EXPECT_TRUE(m_lines.isEmpty());
    EXPECT_TRUE(cameraEvents().empty());
}

TEST_F(CameraSnapshotsTest, AnAddressThatIsNotHttpIsAnOutageWithoutItsPassword)
{
    m_settings.CameraSnapshotURL1 = QStringLiteral("ftp://watcher:s3cret-Pw@camera/pic.jpg");
    saveTicket(1);
    saveTicket(1);
    EXPECT_EQ(m_cameras->pending(), 0);
    ASSERT_EQ(m_lines.size(), 1);
    EXPECT_EQ(m_lines[0], QStringLiteral("Camera 1 (ftp://camera/pic.jpg) is not answering: its "
                                         "address is not an http or https address. Tickets are "
                                         "stored without its pictures until it answers again."));
    EXPECT_EQ(cameraEvents().size(), 1U);
    EXPECT_FALSE(everythingSaid().contains(Password));
}

} // namespace
