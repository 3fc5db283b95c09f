// What counts as a camera's picture, and how a camera's address is shown,
// edited and stored without its password.
#include "camera/snapshot_answer.h"
#include "config/camera_address.h"
#include "config/json_settings_store.h"
#include "config/settings.h"
#include "config/settings_change_log.h"

#include <QNetworkReply>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

const QByteArray Jpeg = QByteArray::fromHex("FFD8FFE000104A464946");

struct AnswerCase
{
    const char* name;
    bool timedOut;
    int networkError;
    int status;
    QByteArray body;
    bool isPicture;
    const char* problem;
};

TEST(SnapshotAnswer, OnlyA200WithAJpegIsAPicture)
{
    const AnswerCase cases[] = {
        {"jpeg", false, QNetworkReply::NoError, 200, Jpeg, true, ""},
        {"late",
         true,
         QNetworkReply::OperationCanceledError,
         0,
         {},
         false,
         "no answer within 2 seconds"},
        {"server error", false, QNetworkReply::InternalServerError, 500, "oops", false,
         "it answered with HTTP status 500"},
        {"jpeg with 404", false, QNetworkReply::ContentNotFoundError, 404, Jpeg, false,
         "it answered with HTTP status 404"},
        {"web page", false, QNetworkReply::NoError, 200, "<html></html>", false,
         "its answer is not a JPEG picture"},
        {"png", false, QNetworkReply::NoError, 200, QByteArray::fromHex("89504E470D0A1A0A"), false,
         "its answer is not a JPEG picture"},
        {"two bytes of a jpeg", false, QNetworkReply::NoError, 200, QByteArray::fromHex("FFD8"),
         false, "its answer is not a JPEG picture"},
        {"empty",
         false,
         QNetworkReply::NoError,
         200,
         {},
         false,
         "its answer is not a JPEG picture"},
        {"refused",
         false,
         QNetworkReply::ConnectionRefusedError,
         0,
         {},
         false,
         "the connection was refused"},
        {"unknown host",
         false,
         QNetworkReply::HostNotFoundError,
         0,
         {},
         false,
         "the camera's host name is not known"},
        {"other",
         false,
         QNetworkReply::SslHandshakeFailedError,
         0,
         {},
         false,
         "network error SslHandshakeFailedError"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SnapshotAnswer answer =
            JudgeSnapshotAnswer(c.timedOut, c.networkError, c.status, c.body);
        EXPECT_EQ(answer.isPicture, c.isPicture);
        EXPECT_EQ(answer.problem, QLatin1String(c.problem));
    }
}

TEST(CameraAddress, ShownWithoutCredentialsOrQuery)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://admin:pw@10.0.0.5:8080/cgi/snap.jpg?user=admin&pwd=pw",
         "http://10.0.0.5:8080/cgi/snap.jpg"},
        {"http://10.0.0.5/snap.jpg", "http://10.0.0.5/snap.jpg"},
        {"  https://cam.site/a.jpg#x ", "https://cam.site/a.jpg"},
        {"admin:pw", "(an address that cannot be read)"},
    };
    for (const auto& [stored, shown] : cases) {
        EXPECT_EQ(CameraAddressForDisplay(QLatin1String(stored)), QLatin1String(shown)) << stored;
    }
}

struct StoreCase
{
    const char* name;
    const char* typed;
    const char* password;
    const char* stored;
    const char* result;
};

TEST(CameraAddress, EditedWithoutThePasswordAndStoredWithIt)
{
    EXPECT_EQ(CameraAddressForEditing(QStringLiteral("http://admin:pw@cam/s.jpg")),
              QStringLiteral("http://admin@cam/s.jpg"));
    EXPECT_EQ(CameraAddressForEditing(QString()), QString());

    const StoreCase cases[] = {
        {"untouched keeps the password", "http://admin@cam/s.jpg", "", "http://admin:pw@cam/s.jpg",
         "http://admin:pw@cam/s.jpg"},
        {"new password", "http://admin@cam/s.jpg", "n3w", "http://admin:pw@cam/s.jpg",
         "http://admin:n3w@cam/s.jpg"},
        {"other user drops the old password", "http://guest@cam/s.jpg", "",
         "http://admin:pw@cam/s.jpg", "http://guest@cam/s.jpg"},
        {"password typed in the address", "http://admin:typed@cam/s.jpg", "",
         "http://admin:pw@cam/s.jpg", "http://admin:typed@cam/s.jpg"},
        {"no user", "http://cam/s.jpg", "", "http://admin:pw@cam/s.jpg", "http://cam/s.jpg"},
        {"emptied", "  ", "x", "http://admin:pw@cam/s.jpg", ""},
    };
    for (const StoreCase& c : cases) {
        EXPECT_EQ(CameraAddressToStore(QLatin1String(c.typed), QLatin1String(c.password),
                                       QLatin1String(c.stored)),
                  QLatin1String(c.result))
            << c.name;
    }
}

TEST(CameraAddress, TheSettingsChangeLogNeverKeepsAnAddressPassword)
{
    QTemporaryDir dir;
    JsonSettingsStore file(dir.filePath(QStringLiteral("settings.json")));
    file.writeText(SettingsKey, QStringLiteral("CameraSnapshotURL1"),
                   QStringLiteral("http://admin:old@cam/s.jpg"));
    SettingsChangeLog log(file);
    log.writeText(SettingsKey, QStringLiteral("CameraSnapshotURL1"),
                  QStringLiteral("http://admin:n3w@cam2/s.jpg"));
    log.writeText(SettingsKey, QStringLiteral("CameraSnapshotURL2"),
                  QStringLiteral("http://admin:p/w@cam/s.jpg"));
    log.writeText(SettingsKey, QStringLiteral("FooterMessage1"),
                  QStringLiteral("Mail us: office@site.example, http://site.example"));
    ASSERT_EQ(log.changes().size(), 3U);
    EXPECT_EQ(log.changes()[0].before, QStringLiteral("http://admin@cam/s.jpg"));
    EXPECT_EQ(log.changes()[0].after, QStringLiteral("http://admin@cam2/s.jpg"));
    // Typed with a raw "/" in the password, it is no address: nothing of it is kept.
    EXPECT_EQ(log.changes()[1].after, QStringLiteral("(changed)"));
    // Other texts are kept as they are.
    EXPECT_EQ(log.changes()[2].after,
              QStringLiteral("Mail us: office@site.example, http://site.example"));
    // The store itself keeps the password, as it keeps the database's.
    EXPECT_EQ(file.readText(SettingsKey, QStringLiteral("CameraSnapshotURL1")),
              QStringLiteral("http://admin:n3w@cam2/s.jpg"));
}

} // namespace

namespace {

TEST(CameraAddress, CameraSettingsLoadWithTheirDefaultsAndRange)
{
    const std::pair<int, int> cases[] = {
        {30, 30}, {36500, 36500}, {0, 365}, {-5, 365}, {40000, 365}};
    for (const auto& [stored, loaded] : cases) {
        QTemporaryDir dir;
        JsonSettingsStore store(dir.filePath(QStringLiteral("settings.json")));
        store.createKey(SettingsKey);
        store.writeText(SettingsKey, QStringLiteral("CameraSnapshotURL2"),
                        QStringLiteral("http://admin:pw@cam/s.jpg"));
        store.writeInteger(SettingsKey, QStringLiteral("PictureKeepDays"), stored);
        ASSERT_TRUE(store.commit());
        const LoadSettingsResult result = LoadSettings(store);
        EXPECT_EQ(result.settings.PictureKeepDays, loaded) << stored;
        EXPECT_EQ(result.outOfRange.size(), stored == loaded ? 0 : 1) << stored;
        EXPECT_TRUE(result.settings.CameraSnapshotURL1.isEmpty());
        EXPECT_EQ(result.settings.CameraSnapshotURL2, QStringLiteral("http://admin:pw@cam/s.jpg"));
    }
}

} // namespace
