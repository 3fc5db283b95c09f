#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace kv {

// One vehicle on a scale, from the weight rising above the threshold until it
// has stayed below for CrossingTracker::EndAfter. Times are on the poll's
// monotonic clock in milliseconds.
struct Crossing
{
    int scaleNumber = 0;
    qint64 startedAt = 0;
    qint64 endedAt = 0; // 0 while it lasts
    double highestWeight = 0;
    std::optional<double> highestStableWeight;
    // Ended by a lost line or a silent scale: the weights are those read
    // before, and the true end is not known.
    bool interrupted = false;
    // When the tracker told of this state, on the same clock: what the times
    // above are measured back from.
    qint64 noticedAt = 0;
};

// Follows the weights a scale reports and tells where crossings start, reach a
// new highest settled weight and end. A weight counts as settled when the
// indicator's own marker says so, or, for a model without one, when the same
// reading has held for SettledAfter.
class CrossingTracker final : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 EndAfter = 2000;
    static constexpr qint64 SettledAfter = 1000;

    explicit CrossingTracker(QObject* parent = nullptr);

    // The weight a crossing must exceed; 0 or less records none.
    void setThreshold(double threshold) { m_threshold = threshold; }
    double threshold() const { return m_threshold; }

    // A weight read from scale scaleNumber at `at`; indicatorStable is the
    // indicator's marker where its messages carry one.
    void weightRead(int scaleNumber, qint64 at, double weight, std::optional<bool> indicatorStable);
    // The weight can no longer be read (a lost line, a silent scale, another
    // scale set up), noticed at `at`: a crossing under way ends as interrupted
    // at its last weight.
    void weightLost(qint64 at);

    // The crossing under way, if any.
    const std::optional<Crossing>& current() const { return m_current; }

signals:
    void crossingStarted(const kv::Crossing& crossing);
    void highestStableWeightReached(const kv::Crossing& crossing);
    void crossingEnded(const kv::Crossing& crossing);

private:
    bool settled(qint64 at, double weight, std::optional<bool> indicatorStable);
    void finish(bool interrupted, qint64 endedAt, qint64 noticedAt);

    double m_threshold = 400;
    std::optional<Crossing> m_current;
    qint64 m_lastReadAt = 0;
    std::optional<qint64> m_belowSince;
    std::optional<double> m_sameWeight;
    qint64 m_sameSince = 0;
};

} // namespace kv
