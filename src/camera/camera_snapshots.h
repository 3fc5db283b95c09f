#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <array>
#include <optional>

class QNetworkReply;

namespace kv {

class Database;
struct SettingsRecord;

// Takes a camera's picture of the truck on a scale and stores it with its
// ticket or crossing; camera n (CameraSnapshotURLn) watches scale n. Every
// fetch runs in the background with a time limit, so saving a ticket never
// waits for a camera or fails because of one. A camera that is down, slow or
// answers with anything but a JPEG leaves no picture; the first such fetch of
// an outage writes one diagnostics line and one audit event, and the first
// picture after it one line that the camera answers again. An empty address
// fetches nothing. Lines and events name the camera's address without its
// user, password or query.
class CameraSnapshots final : public QObject
{
    Q_OBJECT
public:
    // settings is read at each fetch, so a changed address applies at once.
    CameraSnapshots(Database& database, const SettingsRecord& settings, QObject* parent = nullptr);
    ~CameraSnapshots() override;

    // Returns at once; the picture is stored when the camera answers in time.
    void takeForTicket(const QString& ticketNo, int scaleNumber);
    // The same for a crossing of the scale, at its highest stable weight.
    void takeForCrossing(qint64 crossingNo, int scaleNumber);

    // Fetches still running.
    int pending() const { return m_pending; }
    // True from a failed fetch of camera n until its next picture.
    bool isDown(int scaleNumber) const;

signals:
    // For the diagnostics window.
    void diagnosticLine(const QString& line);
    // After every fetch, whether it brought a picture or not.
    void fetchFinished();

private:
    struct Target
    {
        int scaleNumber = 0;
        QString ticketNo;
        std::optional<qint64> crossingNo;
    };

    void take(const Target& target);
    void finished(QNetworkReply* reply, const Target& target, bool timedOut);
    void store(const Target& target, const QByteArray& jpeg);
    void outage(const Target& target, const QString& address, const QString& problem);
    QString cameraAddress(int scaleNumber) const;

    Database& m_database;
    const SettingsRecord& m_settings;
    QNetworkAccessManager m_network;
    std::array<bool, 3> m_down{}; // [1..2]
    int m_pending = 0;
};

} // namespace kv
