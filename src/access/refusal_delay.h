#pragma once

#include <QString>
#include <functional>

namespace kv {

// Slows down guessing: every refused password of a kind waits longer than
// the one before (half a second, doubling, at most four seconds) until the
// right password of that kind is given. Where a password log is kept the
// count comes from it; the counts kept here serve questions asked without one.
class RefusalDelay
{
public:
    using Wait = std::function<void(int milliseconds)>;

    // The delay of a refusal that follows this many earlier ones.
    static int delayAfter(int earlierRefusals);
    // Pauses for a refusal's delay.
    static void wait(int milliseconds);

    // Waits the delay that the next refusal of kind earns.
    static void refused(const QString& kind);
    // The right password was given: the next refusal starts short again.
    static void accepted(const QString& kind);
    // The delay the next refusal of kind would wait.
    static int nextDelay(const QString& kind);

    // Replaces the wait (tests); an empty one restores the real pause.
    static void setWait(Wait wait);

    static constexpr int FirstDelay = 500;
    static constexpr int LongestDelay = 4000;
};

} // namespace kv
