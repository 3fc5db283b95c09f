/*
 * Keeps the crossings the tracker reports as Tracked records in a deque, oldest first, and writes
 * each one to the crossing store in steps. The tracker's signals and ticketSaved only change a
 * record and then call flush, which asks write what every record still owes. A record's number and
 * flags change only after the store accepts a step, so a refused step is tried again by the next
 * flush or timer tick. Finished records that are fully written leave the front of the deque once
 * the wait for tickets after their end has passed.
 */
#include "crossing_watch.h"

#include "core/errors.h"
#include "core/timing.h"
#include "db/crossing_store.h"

namespace kv {

CrossingWatch::CrossingWatch(CrossingTracker& tracker, Database& database, QString workstation,
                             QObject* parent)
    : QObject(parent), m_database(database), m_workstation(std::move(workstation))
{
    connect(&tracker, &CrossingTracker::crossingStarted, this, &CrossingWatch::started);
    connect(&tracker, &CrossingTracker::highestStableWeightReached, this, &CrossingWatch::settled);
    connect(&tracker, &CrossingTracker::crossingEnded, this, &CrossingWatch::ended);
    // The timer runs for the object's whole life, not only after a failure, so forgetDone also
    // drops expired records when no other event comes.
    m_retry.setInterval(RetryInterval);
    connect(&m_retry, &QTimer::timeout, this, [this] { flush(); });
    m_retry.start();
    try {
        // A run that ended while a vehicle was on the scale left its crossing open.
        if (CrossingStore(m_database).closeLeftOpen(m_workstation) > 0) {
            emit crossingsChanged();
        }
    } catch (const std::exception& error) {
        failed(error);
    }
}

// Moves a tracker time to wall time by its distance from noticedAt, read as milliseconds: a
// startedAt 2000 below noticedAt gives two seconds before now.
QDateTime CrossingWatch::wallTime(qint64 at, const Crossing& crossing) const
{
    return Clock::now().addMSecs(at - crossing.noticedAt);
}

// Walks back from the newest record and stops at the first one of this scale; it is returned while
// under way or until UnweighedAfterSeconds after its end, that last second included.
CrossingWatch::Tracked* CrossingWatch::current(int scaleNumber)
{
    const QDateTime now = Clock::now();
    for (auto it = m_tracked.rbegin(); it != m_tracked.rend(); ++it) {
        if (it->crossing.scaleNumber != scaleNumber) {
            continue;
        }
        if (!it->ended.isValid() || it->ended.secsTo(now) <= UnweighedAfterSeconds) {
            return &*it;
        }
        return nullptr; // only the latest crossing of the scale can take a ticket
    }
    return nullptr;
}

void CrossingWatch::started(const Crossing& crossing)
{
    Tracked tracked;
    tracked.crossing = crossing;
    tracked.started = wallTime(crossing.startedAt, crossing);
    m_tracked.push_back(std::move(tracked));
    flush();
}

void CrossingWatch::settled(const Crossing& crossing)
{
    Tracked* tracked = current(crossing.scaleNumber);
    if (!tracked || tracked->ended.isValid()) {
        return;
    }
    tracked->crossing.highestWeight = crossing.highestWeight;
    tracked->crossing.highestStableWeight = crossing.highestStableWeight;
    // Clearing the flag makes write send the new weights as an update, or with the begin row if
    // that is still owed.
    tracked->weightsWritten = false;
    flush();
    // Without a number the crossing is not stored yet, so this settle sends no signal.
    if (tracked->number) {
        emit highestStableWeightReached(*tracked->number, crossing.scaleNumber);
    }
}

void CrossingWatch::ended(const Crossing& crossing)
{
    Tracked* tracked = current(crossing.scaleNumber);
    if (!tracked || tracked->ended.isValid()) {
        return;
    }
    tracked->crossing = crossing;
    tracked->ended = wallTime(crossing.endedAt, crossing);
    flush();
}

void CrossingWatch::ticketSaved(const QString& ticketNo, int scaleNumber)
{
    Tracked* tracked = current(scaleNumber);
    if (!tracked) {
        return;
    }
    // The save time is kept so the link carries when the ticket was saved, not when it reached the
    // database.
    tracked->unlinkedTickets.emplace_back(ticketNo, Clock::now());
    flush();
}

bool CrossingWatch::write(Tracked& tracked)
{
    const bool owed = !tracked.number || (tracked.ended.isValid() && !tracked.endWritten) ||
                      !tracked.weightsWritten || !tracked.unlinkedTickets.empty();
    if (!owed) {
        return false;
    }
    CrossingStore store(m_database);
    const Crossing& c = tracked.crossing;
    if (!tracked.number) {
        // A crossing that ended before its begin row was written is stored by one insertEnded
        // call, which also covers the end and the weights.
        if (tracked.ended.isValid()) {
            tracked.number =
                store.insertEnded(c.scaleNumber, m_workstation, tracked.started, tracked.ended,
                                  c.highestWeight, c.highestStableWeight, c.interrupted);
            tracked.endWritten = true;
        } else {
            tracked.number =
                store.begin(c.scaleNumber, m_workstation, tracked.started, c.highestWeight);
        }
        tracked.weightsWritten = true;
    }
    if (tracked.ended.isValid() && !tracked.endWritten) {
        store.end(*tracked.number, tracked.ended, c.highestWeight, c.highestStableWeight,
                  c.interrupted);
        tracked.endWritten = true;
        tracked.weightsWritten = true;
    }
    if (!tracked.weightsWritten) {
        store.update(*tracked.number, c.highestWeight, c.highestStableWeight);
        tracked.weightsWritten = true;
    }
    // Each ticket is erased only after its link is written, so a refusal part way keeps the rest
    // without linking the earlier ones twice.
    while (!tracked.unlinkedTickets.empty()) {
        const auto& [ticketNo, saved] = tracked.unlinkedTickets.front();
        store.linkTicket(*tracked.number, ticketNo, saved);
        tracked.unlinkedTickets.erase(tracked.unlinkedTickets.begin());
    }
    return true;
}

bool CrossingWatch::flush()
{
    bool changed = false;
    try {
        for (Tracked& tracked : m_tracked) {
            // write is called first so every record is tried; the first throw ends the loop,
            // leaves later records for the next flush and skips forgetDone.
            changed = write(tracked) || changed;
        }
    } catch (const std::exception& error) {
        failed(error);
        return false;
    }
    if (m_failing) {
        m_failing = false;
        emit diagnosticLine(QStringLiteral("Crossings stored again"));
    }
    forgetDone();
    if (changed) {
        emit crossingsChanged();
    }
    return true;
}

void CrossingWatch::forgetDone()
{
    const QDateTime now = Clock::now();
    // The latest crossing of each scale stays while it may still take a ticket.
    while (!m_tracked.empty()) {
        const Tracked& oldest = m_tracked.front();
        const bool written = oldest.number && oldest.endWritten && oldest.unlinkedTickets.empty();
        if (!written || oldest.ended.secsTo(now) <= UnweighedAfterSeconds) {
            break;
        }
        m_tracked.pop_front();
    }
}

void CrossingWatch::failed(const std::exception& error)
{
    // Only the first failure of a run is reported; the flag stays set until a flush succeeds and
    // reports the recovery.
    if (!m_failing) {
        m_failing = true;
        emit diagnosticLine(QStringLiteral("Crossings not stored, kept to try again: %1")
                                .arg(ExceptionText(error)));
    }
}

} // namespace kv
