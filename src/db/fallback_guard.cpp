#include "fallback_guard.h"

#include <QIODevice>
#include <QLocalSocket>
#include <QTcpSocket>
#include <QtEndian>
#include <memory>

namespace kv {

namespace {

constexpr int WaitMilliseconds = 5000; // as the connection's own connect_timeout

// Authentication requests that never carry the password itself.
bool withoutCleartext(quint32 request)
{
    constexpr quint32 Ok = 0, Md5 = 5, Gss = 7, Sspi = 9, Sasl = 10;
    return request == Ok || request == Md5 || request == Gss || request == Sspi || request == Sasl;
}

QByteArray int32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

bool send(QIODevice& socket, const QByteArray& bytes)
{
    if (socket.write(bytes) != bytes.size()) {
        return false;
    }
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(WaitMilliseconds)) {
            return false;
        }
    }
    return true;
}

std::optional<QByteArray> receive(QIODevice& socket, qint64 size)
{
    while (socket.bytesAvailable() < size) {
        if (!socket.waitForReadyRead(WaitMilliseconds)) {
            return std::nullopt;
        }
    }
    return socket.read(size);
}

std::unique_ptr<QIODevice> connectTo(const ConnectionParameters& attempt)
{
    // A host that is a folder names the server's Unix socket, as with libpq.
    if (attempt.host.startsWith(QLatin1Char('/'))) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(attempt.host + QStringLiteral("/.s.PGSQL.") +
                                QString::number(attempt.port));
        return socket->waitForConnected(WaitMilliseconds) ? std::move(socket) : nullptr;
    }
    if (attempt.host.isEmpty()) {
        return nullptr;
    }
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(attempt.host, static_cast<quint16>(attempt.port));
    return socket->waitForConnected(WaitMilliseconds) ? std::move(socket) : nullptr;
}

// The server's answer to an SSL request: 'S' or 'N'.
std::optional<char> sslAnswer(QIODevice& socket)
{
    constexpr quint32 SslRequestCode = 80877103;
    if (!send(socket, int32(8) + int32(SslRequestCode))) {
        return std::nullopt;
    }
    const auto answer = receive(socket, 1);
    return answer ? std::optional<char>(answer->at(0)) : std::nullopt;
}

// The first authentication request the server makes of this user and database.
std::optional<quint32> authenticationRequest(QIODevice& socket, const ConnectionParameters& attempt)
{
    constexpr quint32 ProtocolVersion3 = 196608;
    QByteArray body = int32(ProtocolVersion3);
    const auto parameter = [&body](const char* name, const QString& value) {
        body += name;
        body += '\0';
        body += value.toUtf8();
        body += '\0';
    };
    parameter("user", attempt.userName);
    parameter("database", attempt.databaseName);
    body += '\0';
    if (!send(socket, int32(static_cast<quint32>(body.size() + 4)) + body)) {
        return std::nullopt;
    }
    const auto header = receive(socket, 5);
    if (!header || header->at(0) != 'R' || qFromBigEndian<quint32>(header->constData() + 1) < 8) {
        return std::nullopt; // an error or something that is no request
    }
    const auto request = receive(socket, 4);
    return request ? std::optional<quint32>(qFromBigEndian<quint32>(request->constData()))
                   : std::nullopt;
}

} // namespace

std::optional<ConnectionParameters> GuardedFallback(const ConnectionParameters& attempt)
{
    const QString mode = attempt.sslMode;
    if (mode == QLatin1String("require") || mode == QLatin1String("verify-ca") ||
        mode == QLatin1String("verify-full")) {
        return attempt;
    }
    const std::unique_ptr<QIODevice> socket = connectTo(attempt);
    if (!socket) {
        return std::nullopt;
    }
    ConnectionParameters guarded = attempt;
    // libpq asks for SSL first only in "prefer" and never over a Unix socket.
    if (mode == QLatin1String("prefer") && !attempt.host.startsWith(QLatin1Char('/'))) {
        const std::optional<char> answer = sslAnswer(*socket);
        if (answer == 'S') {
            guarded.sslMode = QStringLiteral("require");
            return guarded;
        }
        if (answer != 'N') {
            return std::nullopt;
        }
        // Refused: the start goes on over the same connection, as libpq's does.
    }
    const std::optional<quint32> request = authenticationRequest(*socket, attempt);
    if (!request || !withoutCleartext(*request)) {
        return std::nullopt;
    }
    // The attempt takes the way just checked.
    guarded.sslMode = QStringLiteral("disable");
    return guarded;
}

} // namespace kv
