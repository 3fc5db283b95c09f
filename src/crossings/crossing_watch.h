#pragma once

#include "scale/crossing_tracker.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace kv {

class Database;

// Stores the crossings the scale's tracker sees and ties to each the tickets
// saved on its scale while it lasted or within the wait after it. A crossing
// the database could not take (the server away) is kept and written later,
// so none is lost while the program runs.
class CrossingWatch final : public QObject
{
    Q_OBJECT
public:
    static constexpr int RetryInterval = 10000;

    CrossingWatch(CrossingTracker& tracker, Database& database, QString workstation,
                  QObject* parent = nullptr);

    // A ticket stored from scaleNumber just now.
    void ticketSaved(const QString& ticketNo, int scaleNumber);
    // Writes what is waiting; true when nothing is left.
    bool flush();
    // Crossings kept in memory: under way, waiting for tickets or for the database.
    std::size_t tracked() const { return m_tracked.size(); }

signals:
    // A crossing was stored or changed: counts of unweighed crossings may differ.
    void crossingsChanged();
    // A crossing reached a new highest settled weight (the moment for a picture).
    void highestStableWeightReached(qint64 crossingNumber, int scaleNumber);
    void diagnosticLine(const QString& line);

private:
    struct Tracked
    {
        Crossing crossing;
        QDateTime started;
        QDateTime ended; // invalid while under way
        std::optional<qint64> number;
        bool endWritten = false;
        bool weightsWritten = true;
        std::vector<std::pair<QString, QDateTime>> unlinkedTickets;
    };

    QDateTime wallTime(qint64 at, const Crossing& crossing) const;
    void started(const Crossing& crossing);
    void settled(const Crossing& crossing);
    void ended(const Crossing& crossing);
    Tracked* current(int scaleNumber);
    // Writes what this crossing still owes the database; false when it owed
    // nothing. Throws when the database refuses.
    bool write(Tracked& tracked);
    void forgetDone();
    void failed(const std::exception& error);

    Database& m_database;
    QString m_workstation;
    std::deque<Tracked> m_tracked;
    QTimer m_retry;
    bool m_failing = false;
};

} // namespace kv
