#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace kv {

class Database;

// Camera pictures of the trucks on the scales, each with its ticket or its
// crossing. Binary and large: backups leave the table out and a restore
// refuses it.
inline const QString PicturesTable = QStringLiteral("Pictures");

struct Picture
{
    qint64 number = 0;
    QDateTime taken; // the server's time
    int scaleNumber = 0;
    QString ticketNo;                 // empty for a crossing's picture
    std::optional<qint64> crossingNo; // none for a ticket's picture
    QByteArray jpeg;
};

struct PictureRemoval
{
    QDateTime cutOff; // pictures taken before it went
    int count = 0;
};

// Makes the pictures table and its indexes when missing, inside the caller's
// transaction. True when it was made.
bool CreateMissingPictureTable(Database& database);

// Stores and reads the pictures. Throws DbError.
class PictureStore final
{
public:
    explicit PictureStore(Database& database);

    // The new picture's number.
    qint64 addForTicket(const QString& ticketNo, int scaleNumber, const QByteArray& jpeg);
    qint64 addForCrossing(qint64 crossingNo, int scaleNumber, const QByteArray& jpeg);

    // Oldest first.
    std::vector<Picture> ofTicket(const QString& ticketNo);
    std::vector<Picture> ofCrossing(qint64 crossingNo);

    // Removes the pictures taken more than keepDays days before the server's
    // time, with one audit event (the cut-off and the count) in the same
    // transaction.
    PictureRemoval removeOlderThan(int keepDays);

private:
    qint64 add(const QVariant& ticketNo, const QVariant& crossingNo, int scaleNumber,
               const QByteArray& jpeg);
    std::vector<Picture> read(const QString& column, const QVariant& value);

    Database& m_database;
};

} // namespace kv
