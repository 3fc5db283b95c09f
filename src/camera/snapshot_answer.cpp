/*
 * Turns the outcome of one camera fetch into a picture or a plain reason. It checks the time
 * limit, HTTP status, network error and body in a fixed order, so the most telling reason wins.
 */
#include "snapshot_answer.h"

#include <QMetaEnum>
#include <QNetworkReply>

namespace kv {

namespace {

bool isJpeg(const QByteArray& body)
{
    // Only the first three bytes are compared, so an empty or shorter body is not a picture.
    return body.startsWith(QByteArrayLiteral("\xFF\xD8\xFF"));
}

QString networkProblem(int error)
{
    // The reply's own error text names the address, credentials and all.
    switch (static_cast<QNetworkReply::NetworkError>(error)) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("the connection was refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the camera closed the connection");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("the camera's host name is not known");
    case QNetworkReply::AuthenticationRequiredError:
        return QStringLiteral("the camera refused the user or password");
    default:
        break;
    }
    // Other codes are named by their enum key, such as "network error TimeoutError"; a code the
    // enum lacks is named by its number.
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return name ? QStringLiteral("network error %1").arg(QLatin1String(name))
                : QStringLiteral("network error %1").arg(error);
}

} // namespace

SnapshotAnswer JudgeSnapshotAnswer(bool timedOut, int networkError, int httpStatus,
                                   const QByteArray& body)
{
    if (timedOut) {
        return {false,
                QStringLiteral("no answer within %1 seconds").arg(SnapshotTimeLimitMs / 1000)};
    }
    // This is checked before the network error because a 4xx or 5xx answer also sets one, so a 404
    // reads "HTTP status 404" rather than the generic error.
    if (httpStatus != 0 && httpStatus != 200) {
        return {false, QStringLiteral("it answered with HTTP status %1").arg(httpStatus)};
    }
    if (networkError != QNetworkReply::NoError) {
        return {false, networkProblem(networkError)};
    }
    // A status of 0 with no network error means no HTTP status arrived at all.
    if (httpStatus != 200) {
        return {false, QStringLiteral("it gave no HTTP answer")};
    }
    if (!isJpeg(body)) {
        return {false, QStringLiteral("its answer is not a JPEG picture")};
    }
    return {true, {}};
}

} // namespace kv
