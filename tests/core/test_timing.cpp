#include "core/timing.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;

TEST(WaitMilliseconds, ZeroReturnsAtOnce)
{
    QElapsedTimer timer;
    timer.start();
    WaitMilliseconds(0, false);
    EXPECT_LT(timer.elapsed(), 5);
}

TEST(WaitMilliseconds, WaitsTheTimeAskedWhateverTheWallClockSays)
{
    // The wait must not depend on the time of day: a wall clock said to sit
    // just before midnight changes nothing.
    Clock::setSource([] { return QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 990)); });
    QElapsedTimer timer;
    timer.start();
    WaitMilliseconds(60, false);
    Clock::setSource({});
    EXPECT_GE(timer.elapsed(), 60);
}

TEST(WaitMilliseconds, PumpDeliversEventsAndPlainWaitDoesNot)
{
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    WaitMilliseconds(20, false);
    EXPECT_FALSE(fired);
    WaitMilliseconds(20, true);
    EXPECT_TRUE(fired);
}
