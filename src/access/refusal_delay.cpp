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

int RefusalDelay::delayAfter(int earlierRefusals)
{
    int delay = FirstDelay;
    for (int i = 0; i < earlierRefusals && delay < LongestDelay; ++i) {
        delay *= 2;
    }
    return std::min(delay, LongestDelay);
}

void RefusalDelay::wait(int milliseconds)
{
    if (currentWait()) {
        currentWait()(milliseconds);
    } else {
        WaitMilliseconds(static_cast<std::uint16_t>(milliseconds), false);
    }
}

int RefusalDelay::nextDelay(const QString& kind)
{
    return delayAfter(refusals().value(kind, 0));
}

void RefusalDelay::refused(const QString& kind)
{
    const int delay = nextDelay(kind);
    refusals()[kind] += 1;
    wait(delay);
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
