#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kv {

class Database;

// Every vehicle that crossed a scale, and the tickets saved while it was there.
inline const QString CrossingsTable = QStringLiteral("Crossings");
inline const QString CrossingTicketsTable = QStringLiteral("CrossingTickets");

// A crossing with no ticket saved on its scale from its start until this long
// after its end is unweighed.
constexpr int UnweighedAfterSeconds = 60;

// Makes the two tables when they are missing, inside the caller's
// transaction; true when it made them.
bool CreateMissingCrossingTables(Database& database);

namespace CrossingStatus {
inline const QString Open = QStringLiteral("open");
inline const QString Ended = QStringLiteral("ended");
inline const QString Interrupted = QStringLiteral("interrupted");
} // namespace CrossingStatus

// One stored crossing as the lists and the report read it.
struct CrossingRecord
{
    qint64 number = 0;
    int scaleNumber = 0;
    QString workstation;
    QDateTime started; // local time
    QDateTime ended;   // invalid while open
    QString highestWeight;
    QString highestStableWeight; // empty when the weight never settled
    QString status;              // one of CrossingStatus
    QStringList tickets;         // in the order they were saved
    bool unweighed = false;
};

// Which crossings to read: those started in [from, to), all or only the
// unweighed ones as of `now`.
struct CrossingFilter
{
    QDateTime from;
    QDateTime to;
    bool unweighedOnly = false;
    QDateTime now;
};

// The crossings tables on the program's connection. Weights are kept as the
// scale sent them; times are the workstation's. Throws DbError.
class CrossingStore final
{
public:
    explicit CrossingStore(Database& database);

    // A crossing that has just started; its number.
    qint64 begin(int scaleNumber, const QString& workstation, const QDateTime& started,
                 double highestWeight);
    // The weights so far of a crossing under way.
    void update(qint64 number, double highestWeight, std::optional<double> highestStableWeight);
    // A crossing that has ended, with all it is known by.
    void end(qint64 number, const QDateTime& ended, double highestWeight,
             std::optional<double> highestStableWeight, bool interrupted);
    // A crossing stored whole at once (its start could not be written in time).
    qint64 insertEnded(int scaleNumber, const QString& workstation, const QDateTime& started,
                       const QDateTime& ended, double highestWeight,
                       std::optional<double> highestStableWeight, bool interrupted);
    // A ticket saved on the crossing's scale while it lasted or just after.
    void linkTicket(qint64 number, const QString& ticketNo, const QDateTime& saved);
    // Crossings of this workstation still open from a run that ended without
    // closing them: interrupted, ended when last known.
    int closeLeftOpen(const QString& workstation);

    std::vector<CrossingRecord> read(const CrossingFilter& filter);
    int countUnweighed(const QDateTime& from, const QDateTime& to, const QDateTime& now);

private:
    Database& m_database;
};

// The weight as stored: as few digits as it needs.
QString StoredWeight(double weight);

} // namespace kv
