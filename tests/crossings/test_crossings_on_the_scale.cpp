// Vehicles crossing the scale, as the simulator on a pseudo-terminal shows
// them to the program's poll: the poll's clock moves only when the test says
// so, and one message is read at every step, so a scripted weight sequence
// takes as long on the scale as it says and a fraction of it in real time.
#include "config/settings.h"
#include "core/timing.h"
#include "crossings/crossing_watch.h"
#include "db/crossing_store.h"
#include "scale/program_scale.h"
#include "scale/scale_models.h"
#include "scale_message_format.h"
#include "serial_fixture.h"
#include "support/db_fixture.h"
#include "support/scripted_platform.h"
#include "unpluggable_scale.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <optional>

using namespace kv;

namespace {

constexpr qint64 Step = 250; // poll time between two readings

class CrossingsOnTheScale : public kvtest::DbFixture
{
protected:
    void TearDown() override
    {
        m_watch.reset();
        m_scale.reset();
        DbFixture::TearDown();
    }

    void start(const QString& model)
    {
        m_model = model;
        m_scale.emplace(model, QStringLiteral("0"));
        ASSERT_FALSE(m_scale->started().isEmpty());
        m_scale->command("interval 20");
        m_settings.mapPort(2, m_scale->link());
        Settings.ScalePort1 = QStringLiteral("2");
        Settings.ScaleBaudRate1 = QStringLiteral("9600");
        Settings.ScaleMakeModel1 = model;
        Settings.CrossingThreshold = 400;
        input().setClock(m_clock.source());
        kvtest::TestPlatform().now = m_wall;
        m_watch.emplace(input().crossings(), db(), QStringLiteral("bridge-pc"));
        QObject::connect(&input(), &ScaleInput::bytesReceived, [this] { ++m_reads; });
        input().SetUpScale(1);
        ASSERT_TRUE(input().cmScale().Connected());
        ASSERT_TRUE(showing(QStringLiteral("0")));
    }

    ScaleInput& input() { return m_programScale.input(); }

    // Waits (in real time, the poll's clock still) until the weight is read.
    bool showing(const QString& weight)
    {
        const QString published =
            ScaleMessageFormat(*FindScaleModel(m_model)).publishedWeight(weight);
        return kvtest::pollUntil(
            input(), [&] { return input().LatestWeight() == published; }, m_raised);
    }

    // Moves the poll's clock (and the wall clock with it) one step on and
    // reads the next message.
    void step()
    {
        m_clock.advance(Step);
        m_wall = m_wall.addMSecs(Step);
        kvtest::TestPlatform().now = m_wall;
        const int before = m_reads;
        kvtest::pollUntil(
            input(), [&] { return m_reads > before; }, m_raised, 2000);
    }

    // The scale shows weight for `milliseconds` of the poll's time.
    void hold(int weight, qint64 milliseconds)
    {
        m_scale->command(QByteArray::number(weight));
        ASSERT_TRUE(showing(QString::number(weight))) << weight;
        for (qint64 held = 0; held < milliseconds; held += Step) {
            step();
        }
    }

    void motion(bool on)
    {
        m_scale->command(on ? "motion on" : "motion off");
        // Messages sent after the command carry the new marker.
        kvtest::pollUntil(
            input(), [] { return false; }, m_raised, 200);
    }

    // A truck driving on, standing still and driving off again.
    void truck(int weight, qint64 standing)
    {
        hold(weight / 4, 500);
        hold(weight / 2, 500);
        hold(weight, standing);
        hold(weight / 3, 500);
    }

    std::vector<CrossingRecord> stored(qint64 laterBy = 0)
    {
        CrossingFilter filter;
        filter.from = m_wall.addDays(-1);
        filter.to = m_wall.addDays(1);
        filter.now = m_wall.addMSecs(laterBy);
        return CrossingStore(db()).read(filter);
    }

    kvtest::SettingsFile m_settings;
    QString m_model;
    std::optional<kvtest::UnpluggableScale> m_scale;
    kvtest::ManualClock m_clock;
    QDateTime m_wall = QDateTime(QDate(2026, 12, 10), QTime(9, 0));
    ProgramScale m_programScale;
    std::optional<CrossingWatch> m_watch;
    int m_reads = 0;
    int m_raised = 0;
};

TEST_F(CrossingsOnTheScale, ATruckStandingStillIsOneCrossingAtItsSettledWeight)
{
    start(QStringLiteral("RINSTROM"));
    for (const bool ticketSaved : {true, false}) {
        SCOPED_TRACE(ticketSaved ? "a ticket saved meanwhile" : "no ticket");
        hold(0, 1000);
        truck(32000, 20000);
        if (ticketSaved) {
            m_watch->ticketSaved(QStringLiteral("000101"), 1);
        }
        hold(0, 3000);
    }
    const std::vector<CrossingRecord> crossings = stored(61000);
    ASSERT_EQ(crossings.size(), 2U);
    for (const CrossingRecord& crossing : crossings) {
        EXPECT_EQ(crossing.highestWeight, QStringLiteral("32000"));
        EXPECT_EQ(crossing.highestStableWeight, QStringLiteral("32000"));
        EXPECT_EQ(crossing.status, CrossingStatus::Ended);
        EXPECT_EQ(crossing.scaleNumber, 1);
        EXPECT_EQ(crossing.workstation, QStringLiteral("bridge-pc"));
        // From the first weight above the threshold to the first below it again.
        EXPECT_EQ(crossing.started.msecsTo(crossing.ended), 500 + 500 + 20000 + 500);
    }
    EXPECT_EQ(crossings[0].tickets, QStringList{QStringLiteral("000101")});
    EXPECT_FALSE(crossings[0].unweighed);
    EXPECT_TRUE(crossings[1].tickets.isEmpty());
    EXPECT_TRUE(crossings[1].unweighed);
    // Not before the wait for its ticket is over.
    EXPECT_FALSE(stored(30000)[1].unweighed);
    EXPECT_EQ(CrossingStore(db()).countUnweighed(m_wall.addDays(-1), m_wall.addDays(1),
                                                 m_wall.addSecs(61)),
              1);
}

TEST_F(CrossingsOnTheScale, ATicketSavedWithinAMinuteOfTheEndWeighsTheCrossingAndLaterNone)
{
    start(QStringLiteral("RINSTROM"));
    truck(12000, 3000);
    hold(0, 3000);
    for (int waited = 0; waited < 50000; waited += 1000) {
        m_wall = m_wall.addMSecs(1000);
    }
    kvtest::TestPlatform().now = m_wall;
    m_watch->ticketSaved(QStringLiteral("000102"), 1); // about 53 s after it ended
    m_watch->ticketSaved(QStringLiteral("000103"), 2); // another scale's
    m_wall = m_wall.addSecs(30);
    kvtest::TestPlatform().now = m_wall;
    m_watch->ticketSaved(QStringLiteral("000104"), 1); // too late
    const std::vector<CrossingRecord> crossings = stored(0);
    ASSERT_EQ(crossings.size(), 1U);
    EXPECT_EQ(crossings[0].tickets, QStringList{QStringLiteral("000102")});
    EXPECT_FALSE(crossings[0].unweighed);
}

TEST_F(CrossingsOnTheScale, TrucksBackToBackAreOneCrossingUnlessTheScaleWasEmptyForTwoSeconds)
{
    struct Case
    {
        qint64 emptyBetween;
        std::size_t crossings;
    };
    const Case cases[] = {{1000, 1}, {3000, 2}};
    start(QStringLiteral("RINSTROM"));
    std::size_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emptyBetween);
        truck(20000, 4000);
        hold(0, c.emptyBetween);
        truck(26000, 4000);
        hold(0, 3000);
        const std::vector<CrossingRecord> crossings = stored();
        EXPECT_EQ(crossings.size() - before, c.crossings);
        EXPECT_EQ(crossings.back().highestStableWeight, QStringLiteral("26000"));
        before = crossings.size();
    }
}

TEST_F(CrossingsOnTheScale, AWeightHoveringAtTheThresholdIsNoBurstOfCrossings)
{
    start(QStringLiteral("RINSTROM"));
    QRandomGenerator noise(20261213);
    for (int reading = 0; reading < 120; ++reading) {
        hold(400 + noise.bounded(-50, 51), Step);
    }
    hold(0, 3000);
    EXPECT_LE(stored().size(), 1U);
}

TEST_F(CrossingsOnTheScale, ALineUnpluggedMidCrossingEndsItAsInterruptedWithTheWeightsRead)
{
    start(QStringLiteral("RINSTROM"));
    hold(8000, 500);
    hold(31000, 3000);
    m_scale->command("unplug");
    kvtest::pollUntil(
        input(), [&] { return input().LineLost(); }, m_raised);
    step();
    const std::vector<CrossingRecord> crossings = stored();
    ASSERT_EQ(crossings.size(), 1U);
    EXPECT_EQ(crossings[0].status, CrossingStatus::Interrupted);
    EXPECT_EQ(crossings[0].highestWeight, QStringLiteral("31000"));
    EXPECT_EQ(crossings[0].highestStableWeight, QStringLiteral("31000"));
    EXPECT_TRUE(crossings[0].ended.isValid());
}

TEST_F(CrossingsOnTheScale, AScaleFallingSilentMidCrossingEndsItAsInterrupted)
{
    start(QStringLiteral("RINSTROM"));
    hold(15000, 2000);
    m_scale->command("stop");
    for (qint64 silent = 0; silent <= ScaleInput::ConfirmedFor + Step; silent += Step) {
        m_clock.advance(Step);
        kvtest::pollUntil(
            input(), [] { return false; }, m_raised, 30);
    }
    const std::vector<CrossingRecord> crossings = stored();
    ASSERT_EQ(crossings.size(), 1U);
    EXPECT_EQ(crossings[0].status, CrossingStatus::Interrupted);
    EXPECT_EQ(crossings[0].highestWeight, QStringLiteral("15000"));
}

// Models whose messages say whether the weight has settled: a weight that
// holds while the indicator says it moves is never a settled one, and one the
// indicator calls settled is, at once.
TEST_F(CrossingsOnTheScale, EveryModelWithAStableMarkerIsBelievedOverTheClock)
{
    const int weight = 2500; // fits every model's field
    for (const ScaleModel& model : ScaleModels()) {
        if (!CarriesStableMarker(model)) {
            continue;
        }
        SCOPED_TRACE(model.Name.toStdString());
        m_watch.reset();
        start(model.Name);
        motion(true);
        m_scale->command(QByteArray::number(weight));
        // Some models' moving messages are not read at all; the others' are
        // read but never settle, however long they hold.
        if (showing(QString::number(weight))) {
            for (qint64 held = 0; held < 3000; held += Step) {
                step();
            }
            ASSERT_TRUE(input().crossings().current());
            EXPECT_FALSE(input().crossings().current()->highestStableWeight)
                << "settled while the indicator said it moved";
        }
        motion(false);
        ASSERT_TRUE(showing(QString::number(weight)));
        step();
        ASSERT_TRUE(input().crossings().current());
        EXPECT_TRUE(input().crossings().current()->highestStableWeight);
        hold(0, 3000);
        EXPECT_FALSE(input().crossings().current());
    }
}

} // namespace
