/*
 * Tests WaitMilliseconds and the replaceable Clock. A wait, timed with QElapsedTimer, lasts at
 * least the time asked whatever an installed clock reports. Clock::now gives the installed clock's
 * time, or the system's after InstallClock(nullptr). Only a wait asked to pump delivers queued Qt
 * events.
 */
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
    struct BeforeMidnight final : Clock
    {
        QDateTime currentDateTime() const override
        {
            return QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 990));
        }
    } beforeMidnight;
    InstallClock(&beforeMidnight);
    QElapsedTimer timer;
    timer.start();
    WaitMilliseconds(60, false);
    // Removed right after the wait so later tests read the system time.
    InstallClock(nullptr);
    EXPECT_GE(timer.elapsed(), 60);
}

TEST(Clock, NowIsTheInstalledClocksTimeAndTheSystemsWithoutOne)
{
    struct Pinned final : Clock
    {
        QDateTime currentDateTime() const override
        {
            return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
        }
    } pinned;
    InstallClock(&pinned);
    EXPECT_EQ(Clock::now(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    InstallClock(nullptr);
    EXPECT_LE(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())), 1);
}

TEST(WaitMilliseconds, PumpDeliversEventsAndPlainWaitDoesNot)
{
    bool fired = false;
    // A zero-delay single shot only runs when events are processed, so the plain wait leaves it
    // pending and the pumping wait runs it.
    QTimer::singleShot(0, [&] { fired = true; });
    WaitMilliseconds(20, false);
    EXPECT_FALSE(fired);
    WaitMilliseconds(20, true);
    EXPECT_TRUE(fired);
}
