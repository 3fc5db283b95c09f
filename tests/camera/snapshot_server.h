#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <vector>

namespace kvtest {

// A camera on 127.0.0.1 for the tests: answers every GET the way its kind
// says, or never answers at all. Header-only.
class SnapshotServer final : public QTcpServer
{
public:
    enum class Kind
    {
        Jpeg,  // 200 with a JPEG picture
        Hang,  // accepts and never answers
        Error, // 500
        Html,  // 200 with a web page
    };

    SnapshotServer(Kind kind, QByteArray jpeg = {}) : m_kind(kind), m_jpeg(std::move(jpeg))
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                m_sockets.emplace_back(socket);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(*socket); });
            }
        });
    }

    void setKind(Kind kind) { m_kind = kind; }
    // Requests whose head arrived in full.
    int requests() const { return m_requests; }
    // http://user:password@127.0.0.1:port/snapshot.jpg (without the user part when empty).
    QString address(const QString& user = {}, const QString& password = {}) const
    {
        const QString credentials =
            user.isEmpty() ? QString() : user + QLatin1Char(':') + password + QLatin1Char('@');
        return QStringLiteral("http://") + credentials +
               QStringLiteral("127.0.0.1:%1/snapshot.jpg?channel=1").arg(serverPort());
    }

private:
    void read(QTcpSocket& socket)
    {
        QByteArray& head = m_heads[&socket];
        head += socket.readAll();
        if (!head.contains("\r\n\r\n")) {
            return;
        }
        head.clear();
        ++m_requests;
        switch (m_kind) {
        case Kind::Hang:
            return;
        case Kind::Jpeg:
            answer(socket, "200 OK", "image/jpeg", m_jpeg);
            return;
        case Kind::Error:
            answer(socket, "500 Internal Server Error", "text/plain", "camera fault\n");
            return;
        case Kind::Html:
            answer(socket, "200 OK", "text/html",
                   "<html><body>Please sign in to the camera</body></html>");
            return;
        }
    }

    static void answer(QTcpSocket& socket, const char* status, const char* type,
                       const QByteArray& body)
    {
        socket.write(QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: " + type +
                     "\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body);
        socket.disconnectFromHost();
    }

    Kind m_kind;
    QByteArray m_jpeg;
    int m_requests = 0;
    std::vector<QPointer<QTcpSocket>> m_sockets;
    std::map<QTcpSocket*, QByteArray> m_heads;
};

// A small JPEG picture of that size.
QByteArray SampleJpeg(int width, int height);

} // namespace kvtest
