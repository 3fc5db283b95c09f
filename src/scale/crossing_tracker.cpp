/*
 * Turns a stream of weight readings from one scale at a time into crossing signals. weightRead
 * first updates the hold timer through settled. It opens a crossing on the first reading above the
 * threshold, and raises the highest and highest settled weights while readings stay above. It
 * hands the crossing to finish once readings have stayed at or below the threshold for EndAfter.
 * weightLost and a reading from another scale end a crossing as interrupted. finish copies
 * m_current out and clears it before crossingEnded is emitted.
 */
#include "crossing_tracker.h"

namespace kv {

CrossingTracker::CrossingTracker(QObject* parent) : QObject(parent) {}

bool CrossingTracker::settled(qint64 at, double weight, std::optional<bool> indicatorStable)
{
    // Any new value restarts the hold; for example 500 read at 0 and again at 1000 counts as
    // settled, since 1000 - 0 >= SettledAfter, when the indicator sends no marker.
    if (!m_sameWeight || *m_sameWeight != weight) {
        m_sameWeight = weight;
        m_sameSince = at;
    }
    if (indicatorStable) {
        return *indicatorStable;
    }
    return at - m_sameSince >= SettledAfter;
}

void CrossingTracker::weightRead(int scaleNumber, qint64 at, double weight,
                                 std::optional<bool> indicatorStable)
{
    // A reading from another scale first ends the current crossing as interrupted at the time of
    // its last reading.
    if (m_current && m_current->scaleNumber != scaleNumber) {
        weightLost(at);
    }
    // Called before the threshold test so that the hold timer also follows readings below the
    // threshold.
    const bool isSettled = settled(at, weight, indicatorStable);
    // A threshold of 0 or less makes this always false, so no crossing ever starts.
    const bool above = m_threshold > 0 && weight > m_threshold;
    if (!m_current) {
        if (!above) {
            return;
        }
        m_current = Crossing{};
        m_current->scaleNumber = scaleNumber;
        m_current->startedAt = at;
        m_current->highestWeight = weight;
        m_belowSince.reset();
        m_lastReadAt = at;
        m_current->noticedAt = at;
        emit crossingStarted(*m_current);
    }
    m_lastReadAt = at;
    if (!above) {
        // The end time is the first reading below the threshold. For example, readings below it at
        // 5000, 6000 and 7000 end the crossing at 7000 with endedAt 5000.
        if (!m_belowSince) {
            m_belowSince = at;
        } else if (at - *m_belowSince >= EndAfter) {
            finish(false, *m_belowSince, at);
        }
        return;
    }
    m_belowSince.reset();
    m_current->highestWeight = std::max(m_current->highestWeight, weight);
    // Only a strictly higher settled weight emits; the same settled weight read again does not.
    if (isSettled &&
        (!m_current->highestStableWeight || weight > *m_current->highestStableWeight)) {
        m_current->highestStableWeight = weight;
        m_current->noticedAt = at;
        emit highestStableWeightReached(*m_current);
    }
}

void CrossingTracker::weightLost(qint64 at)
{
    // Forgets the held value so that the first reading after the loss restarts the hold timer.
    m_sameWeight.reset();
    if (m_current) {
        finish(true, m_lastReadAt, at);
    }
}

void CrossingTracker::finish(bool interrupted, qint64 endedAt, qint64 noticedAt)
{
    // The copy is taken before m_current is reset, so current() is already empty in any slot
    // connected to crossingEnded.
    Crossing ended = *m_current;
    ended.interrupted = interrupted;
    ended.endedAt = endedAt;
    ended.noticedAt = noticedAt;
    m_current.reset();
    m_belowSince.reset();
    emit crossingEnded(ended);
}

} // namespace kv
