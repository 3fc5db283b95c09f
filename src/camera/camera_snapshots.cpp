/*
 * Fetches a picture from the camera of scale 1 or 2 when a ticket or crossing is weighed, and
 * stores it with that ticket or crossing. take checks the address and starts an HTTP GET with a
 * time limit. The reply's finished handler judges the answer, then either stores the picture
 * through PictureStore or reports an outage. m_down, per scale, makes an outage be reported once
 * until the camera answers again. m_pending counts requests in flight, and fetchFinished is
 * emitted after each one.
 */
#include "camera_snapshots.h"

#include "config/camera_address.h"
#include "config/settings.h"
#include "core/errors.h"
#include "db/audit_recorder.h"
#include "db/audit_schema.h"
#include "db/database.h"
#include "db/picture_store.h"
#include "snapshot_answer.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace kv {

namespace {

bool isCamera(int scaleNumber)
{
    // Only scales 1 and 2 have cameras; m_down is indexed by these numbers, so no other number may
    // reach it.
    return scaleNumber == 1 || scaleNumber == 2;
}

} // namespace

CameraSnapshots::CameraSnapshots(Database& database, const SettingsRecord& settings,
                                 QObject* parent)
    : QObject(parent), m_database(database), m_settings(settings)
{}

CameraSnapshots::~CameraSnapshots() = default;

void CameraSnapshots::takeForTicket(const QString& ticketNo, int scaleNumber)
{
    take({scaleNumber, ticketNo, std::nullopt});
}

void CameraSnapshots::takeForCrossing(qint64 crossingNo, int scaleNumber)
{
    take({scaleNumber, QString(), crossingNo});
}

bool CameraSnapshots::isDown(int scaleNumber) const
{
    // The isCamera test comes first, so m_down is never read for any other number.
    return isCamera(scaleNumber) && m_down[scaleNumber];
}

QString CameraSnapshots::cameraAddress(int scaleNumber) const
{
    // Scale 1 uses the first address and any other number the second; callers reach here only for
    // 1 or 2.
    return (scaleNumber == 1 ? m_settings.CameraSnapshotURL1 : m_settings.CameraSnapshotURL2)
        .trimmed();
}

void CameraSnapshots::take(const Target& target)
{
    if (!isCamera(target.scaleNumber)) {
        return;
    }
    const QString address = cameraAddress(target.scaleNumber);
    // A camera with no address set is not configured: nothing is fetched and no outage is
    // reported.
    if (address.isEmpty()) {
        return;
    }
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // A bad address is handled like a failed fetch, so it is reported once per outage.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        outage(target, address, QStringLiteral("its address is not an http or https address"));
        return;
    }
    QNetworkRequest request(url);
    // The picture always comes from the network, so a cached earlier picture is never stored for a
    // new ticket.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_network.get(request);
    ++m_pending;
    // The whole answer within the limit, not only some bytes now and then.
    auto timedOut = std::make_shared<bool>(false);
    // The timer is a child of the reply, so it goes when the reply is deleted and cannot abort a
    // reply that has already been handled.
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        // Aborting makes the reply finish with an error, so the finished handler below also runs
        // after a timeout.
        reply->abort();
    });
    limit->start(SnapshotTimeLimitMs);
    // target and address are copied into the handler, since it runs after take has returned.
    connect(reply, &QNetworkReply::finished, this, [this, reply, target, address, timedOut] {
        // The reply is deleted later rather than now, because the lines below still read from it.
        reply->deleteLater();
        --m_pending;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // After a timeout, any partial body is ignored rather than judged.
        const QByteArray body = *timedOut ? QByteArray() : reply->readAll();
        const SnapshotAnswer answer = JudgeSnapshotAnswer(*timedOut, reply->error(), status, body);
        if (answer.isPicture) {
            // Recovery is announced only when the camera had been marked down, so it pairs with
            // exactly one outage line.
            if (m_down[target.scaleNumber]) {
                m_down[target.scaleNumber] = false;
                emit diagnosticLine(QStringLiteral("Camera %1 (%2) answers again.")
                                        .arg(target.scaleNumber)
                                        .arg(CameraAddressForDisplay(address)));
            }
            store(target, body);
        } else {
            outage(target, address, answer.problem);
        }
        // This is emitted after every fetch, whether a picture came or not.
        emit fetchFinished();
    });
}

void CameraSnapshots::store(const Target& target, const QByteArray& jpeg)
{
    // With the database closed, the picture is dropped without a message.
    if (!m_database.isOpen()) {
        return;
    }
    try {
        PictureStore pictures(m_database);
        // A crossing number takes precedence; for a crossing the ticket number is empty text.
        if (target.crossingNo) {
            pictures.addForCrossing(*target.crossingNo, target.scaleNumber, jpeg);
        } else {
            pictures.addForTicket(target.ticketNo, target.scaleNumber, jpeg);
        }
    } catch (const std::exception& error) {
        // A storage failure is only reported. The camera is not marked down, since it did answer.
        const QString owner = target.crossingNo
                                  ? QStringLiteral("crossing %1").arg(*target.crossingNo)
                                  : QStringLiteral("ticket %1").arg(target.ticketNo);
        emit diagnosticLine(QStringLiteral("Camera %1's picture for %2 could not be stored: %3")
                                .arg(target.scaleNumber)
                                .arg(owner, ExceptionText(error)));
    }
}

void CameraSnapshots::outage(const Target& target, const QString& address, const QString& problem)
{
    // Once per outage: a camera that is off all day must not fill the
    // diagnostics and the audit trail with one entry per ticket.
    if (m_down[target.scaleNumber]) {
        return;
    }
    m_down[target.scaleNumber] = true;
    const QString shown = CameraAddressForDisplay(address);
    emit diagnosticLine(QStringLiteral("Camera %1 (%2) is not answering: %3. Tickets are stored "
                                       "without its pictures until it answers again.")
                            .arg(target.scaleNumber)
                            .arg(shown, problem));
    // The diagnostic line has already gone out; only the audit entry needs the database.
    if (!m_database.isOpen()) {
        return;
    }
    try {
        AuditRecorder recorder(m_database);
        // The audit entry is recorded inside a transaction on the same database.
        m_database.inTransaction([&] {
            recorder.record(
                {AuditKind::CameraNotAnswering,
                 target.ticketNo,
                 PicturesTable,
                 {},
                 AuditJson({{QStringLiteral("camera"), QString::number(target.scaleNumber)},
                            {QStringLiteral("address"), shown}}),
                 problem});
        });
    } catch (const std::exception& error) {
        // A failed audit entry is only reported. The camera stays marked down, so no further
        // attempt is made until it answers and then fails again.
        emit diagnosticLine(QStringLiteral("The audit trail could not record that camera %1 is "
                                           "not answering: %2")
                                .arg(target.scaleNumber)
                                .arg(ExceptionText(error)));
    }
}

} // namespace kv
