#pragma once

#include <QByteArray>
#include <QString>

namespace kv {

// A camera has this long to answer in full.
constexpr int SnapshotTimeLimitMs = 2000;

// What a camera's answer amounts to: a picture, or why there is none. The
// reason never names the address, which may carry the camera's credentials.
struct SnapshotAnswer
{
    bool isPicture = false;
    QString problem; // empty for a picture
};

// A picture counts only when the camera answered 200 with a JPEG (it starts
// FF D8 FF). networkError is QNetworkReply's error code, 0 for none.
SnapshotAnswer JudgeSnapshotAnswer(bool timedOut, int networkError, int httpStatus,
                                   const QByteArray& body);

} // namespace kv
