#include "refusal_delay.h"

#include "core/timing.h"

#include <QHash>

namespace kv {

namespace {

QHash<QString, int>& refusals()
{
    static QHash<QString, int> counts;
    return counts;
}

RefusalDelay::Wait& currentWait()
{
    static RefusalDelay::Wait wait;
    return wait;
}

} // namespace

int RefusalDelay::nextDelay(const QString& kind)
{
    const int earlier = refusals().value(kind, 0);
    int delay = FirstDelay;
    for (int i = 0; i < earlier && delay < LongestDelay; ++i) {
        delay *= 2;
    }
    return std::min(delay, LongestDelay);
}

void RefusalDelay::refused(const QString& kind)
{
    const int delay = nextDelay(kind);
    refusals()[kind] += 1;
    if (currentWait()) {
        currentWait()(delay);
    } else {
        WaitMilliseconds(static_cast<std::uint16_t>(delay), false);
    }
}

void RefusalDelay::accepted(const QString& kind)
{
    refusals().remove(kind);
}

void RefusalDelay::setWait(Wait wait)
{
    currentWait() = std::move(wait);
}

} // namespace kv
