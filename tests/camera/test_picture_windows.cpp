// Camera pictures where people see them: the settings window's camera fields
// and its removal of old pictures, the ticket list and the vehicles on site.
#include "config/json_settings_store.h"
#include "config/settings.h"
#include "db/audit_schema.h"
#include "db/database.h"
#include "db/picture_store.h"
#include "registers/register_fixture.h"
#include "setup/settings_window.h"
#include "snapshot_server.h"
#include "support/screenshots.h"
#include "support/settings_file.h"
#include "support/wait_until.h"
#include "tickets/current_vehicles_window.h"
#include "tickets/ticket_database_window.h"
#include "ui/picture_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>

using namespace kv;
using namespace kvtest;

namespace {

class PictureWindows : public RegisterFixture
{
protected:
    void ticket(const char* number, const char* rego, const char* status)
    {
        seed(QStringLiteral("Tickets"),
             {"TICKETNO", "REGO", "STATUS", "DATE", "TIME", "CLIENTNAME", "FIRSTWGT", "SECONDWGT",
              "NET", "TYPE"},
             {QLatin1String(number), QLatin1String(rego), QLatin1String(status), "20261213",
              "10:15:00", "SMITH HAULAGE", "14200", "32000", "17800", "GROSS MASS"});
    }
    static void activate(QWidget& window)
    {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QStringList column(const QString& statement)
    {
        SqlQuery query(db().connectionName(), QStringLiteral("check"));
        query.setSql(statement);
        query.open();
        QStringList values;
        for (query.first(); !query.eof(); query.next()) {
            values << query.valueAt(query.recNo(), 0).toString();
        }
        return values;
    }
    int pictureCount()
    {
        return column(QStringLiteral("SELECT count(*) FROM \"Pictures\"")).value(0).toInt();
    }
    static QString labelText(QWidget& window, const char* name)
    {
        return window.findChild<QLabel*>(QLatin1String(name))->text();
    }

    SettingsFile m_settingsFile;
};

TEST_F(PictureWindows, TheCameraPasswordStaysOutOfSightAndIsKeptUntilReplaced)
{
    Settings.CameraSnapshotURL1 = QStringLiteral("http://watcher:s3cret-Pw@cam1/snap.jpg");
    TfmSettings window(db(), {});
    activate(window);
    auto& address1 = *ControlAs<QLineEdit>(window, QStringLiteral("ebCameraSnapshotURL1"));
    auto& password1 = *ControlAs<QLineEdit>(window, QStringLiteral("ebCameraPassword1"));
    EXPECT_EQ(address1.text(), QStringLiteral("http://watcher@cam1/snap.jpg"));
    EXPECT_TRUE(password1.text().isEmpty());
    EXPECT_EQ(password1.echoMode(), QLineEdit::Password);
    EXPECT_EQ(BoxText(window, QStringLiteral("ebPictureKeepDays")), QStringLiteral("365"));

    SetBoxText(window, QStringLiteral("ebCameraSnapshotURL2"), QStringLiteral("http://cam2/s.jpg"));
    SetBoxText(window, QStringLiteral("ebCameraPassword2"), QStringLiteral("t0p"));
    SetBoxText(window, QStringLiteral("ebPictureKeepDays"), QStringLiteral("30"));
    Click(window, QStringLiteral("btDone"));
    EXPECT_EQ(window.result(), QDialog::Accepted);

    const JsonSettingsStore stored(m_settingsFile.path());
    EXPECT_EQ(stored.readText(SettingsKey, QStringLiteral("CameraSnapshotURL1")),
              QStringLiteral("http://watcher:s3cret-Pw@cam1/snap.jpg"));
    // A password without a user goes nowhere: the address is stored as typed.
    EXPECT_EQ(stored.readText(SettingsKey, QStringLiteral("CameraSnapshotURL2")),
              QStringLiteral("http://:t0p@cam2/s.jpg"));
    EXPECT_EQ(stored.readInteger(SettingsKey, QStringLiteral("PictureKeepDays")), 30);
    EXPECT_EQ(Settings.PictureKeepDays, 30);
    EXPECT_EQ(Settings.CameraSnapshotURL1,
              QStringLiteral("http://watcher:s3cret-Pw@cam1/snap.jpg"));
    // The settings' audit event names the change without any password.
    const QStringList saved =
        column(QStringLiteral("SELECT \"BEFORE\" || ' ' || \"AFTER\" FROM \"AuditEvents\" WHERE "
                              "\"KIND\" = 'settings saved'"));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved[0].contains(QStringLiteral("http://cam2/s.jpg")) ||
                saved[0].contains(QStringLiteral("http://@cam2/s.jpg")))
        << saved[0].toStdString();
    EXPECT_FALSE(saved[0].contains(QStringLiteral("s3cret"))) << saved[0].toStdString();
    EXPECT_FALSE(saved[0].contains(QStringLiteral("t0p"))) << saved[0].toStdString();
}

TEST_F(PictureWindows, TheSettingsWindowRemovesOldPicturesAfterAskingWithOneAuditEvent)
{
    PictureStore store(db());
    const QByteArray jpeg = SampleJpeg(8, 8);
    const qint64 old = store.addForTicket(QStringLiteral("000001"), 1, jpeg);
    store.addForTicket(QStringLiteral("000002"), 1, jpeg);
    db().execute(QStringLiteral("UPDATE \"Pictures\" SET \"TAKEN\" = now() - interval '40 days' "
                                "WHERE \"NUMBER\" = ?"),
                 {old});
    TfmSettings window(db(), {});
    activate(window);

    // A number it cannot use: said, and nothing asked or removed.
    SetBoxText(window, QStringLiteral("ebPictureKeepDays"), QStringLiteral("0"));
    Click(window, QStringLiteral("btRemoveOldPictures"));
    ASSERT_EQ(m_presenter->records().size(), 1U);
    EXPECT_EQ(m_presenter->records()[0].kind, QStringLiteral("message"));
    EXPECT_TRUE(m_presenter->records()[0].text.contains(QStringLiteral("No picture was removed")));

    // Answered No: nothing goes.
    SetBoxText(window, QStringLiteral("ebPictureKeepDays"), QStringLiteral("30"));
    m_presenter->queueAnswer(false);
    Click(window, QStringLiteral("btRemoveOldPictures"));
    ASSERT_EQ(m_presenter->records().size(), 2U);
    EXPECT_EQ(m_presenter->records()[1].kind, QStringLiteral("question"));
    EXPECT_EQ(m_presenter->records()[1].text,
              QStringLiteral("Remove every camera picture taken more than 30 days ago?\n"
                             "Removed pictures cannot be brought back."));
    EXPECT_EQ(pictureCount(), 2);

    m_presenter->queueAnswer(true);
    Click(window, QStringLiteral("btRemoveOldPictures"));
    ASSERT_EQ(m_presenter->records().size(), 4U);
    EXPECT_TRUE(
        m_presenter->records()[3].text.startsWith(QStringLiteral("1 picture(s) taken before ")))
        << m_presenter->records()[3].text.toStdString();
    EXPECT_EQ(pictureCount(), 1);
    EXPECT_TRUE(store.ofTicket(QStringLiteral("000001")).empty());
    const QStringList removed = column(QStringLiteral(
        "SELECT \"AFTER\" FROM \"AuditEvents\" WHERE \"KIND\" = 'pictures removed'"));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_TRUE(removed[0].contains(QStringLiteral("\"count\": \"1\"")))
        << removed[0].toStdString();
    // The window stays open and nothing of the settings was saved by it.
    EXPECT_TRUE(window.isVisible());
}

TEST_F(PictureWindows, TheTicketListShowsThePicturesOfTheSelectedTicketOnly)
{
    ticket("000001", "ABC123", "C");
    ticket("000002", "TRK7", "C");
    ticket("000003", "XYZ9", "C");
    PictureStore store(db());
    store.addForTicket(QStringLiteral("000002"), 2, SampleJpeg(320, 240));
    store.addForTicket(QStringLiteral("000002"), 2, SampleJpeg(640, 480));
    store.addForCrossing(2, 1, SampleJpeg(16, 16)); // a crossing numbered like the ticket

    TfmTicketDatabase window(db(), QStringLiteral("Tickets"), nullptr);
    activate(window);
    QTableView& grid = *window.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    ASSERT_EQ(grid.model()->rowCount(), 3);
    // Nothing is shown before a row is picked.
    PictureView& view = *window.pictureView();
    EXPECT_EQ(view.count(), 0);
    EXPECT_TRUE(view.title().isEmpty());

    ASSERT_TRUE(PickRow(grid, QStringLiteral("000002")));
    processPendingEvents();
    EXPECT_EQ(view.title(), QStringLiteral("Ticket 000002"));
    ASSERT_EQ(view.count(), 2);
    EXPECT_EQ(view.pictureSize(0), QSize(320, 240));
    EXPECT_EQ(view.pictureSize(1), QSize(640, 480));
    EXPECT_TRUE(view.caption(0).startsWith(QStringLiteral("Scale 2, ")))
        << view.caption(0).toStdString();
    const QLabel& shown = *view.findChild<QLabel*>(QStringLiteral("laPicture1"));
    EXPECT_EQ(shown.pixmap().size(),
              QSize(PictureView::PictureHeight * 4 / 3, PictureView::PictureHeight));
    EXPECT_TRUE(shown.isVisible());
    const QString path = saveScreenshot(window, QStringLiteral("ticket_list_picture"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(VisibleTexts(window).contains(QStringLiteral("Ticket 000002")));

    ASSERT_TRUE(PickRow(grid, QStringLiteral("000003")));
    EXPECT_EQ(view.title(), QStringLiteral("Ticket 000003: no pictures"));
    EXPECT_EQ(view.count(), 0);

    // The counter sales' list has no pictures.
    TfmTicketDatabase items(db(), QStringLiteral("Items"), nullptr);
    EXPECT_EQ(items.pictureView(), nullptr);
}

TEST_F(PictureWindows, TheVehiclesOnSiteListShowsThePicturesOfTheCurrentVehicle)
{
    ticket("000010", "ABC123", "I");
    ticket("000011", "TRK7", "I");
    PictureStore(db()).addForTicket(QStringLiteral("000011"), 1, SampleJpeg(200, 100));
    TfmCurrentVehicles window(db(), nullptr);
    activate(window);
    auto& list = *window.findChild<QListWidget*>(QStringLiteral("lbCurrentVehicles"));
    ASSERT_EQ(list.count(), 2);
    list.setCurrentRow(1);
    PictureView& view = *window.pictureView();
    EXPECT_EQ(view.title(), QStringLiteral("Ticket 000011"));
    ASSERT_EQ(view.count(), 1);
    EXPECT_EQ(view.pictureSize(0), QSize(200, 100));
    list.setCurrentRow(0);
    EXPECT_EQ(view.title(), QStringLiteral("Ticket 000010: no pictures"));
    EXPECT_EQ(view.count(), 0);
}

} // namespace
