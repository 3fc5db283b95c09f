// The scale line unplugged and plugged in again under the same device name,
// and a scale that falls silent: the weight stops counting as live, the
// diagnostics say so once per event, and reading resumes by itself.
#include "config/settings.h"
#include "scale/com_port_error.h"
#include "scale/program_scale.h"
#include "scale/scale_diagnostics_window.h"
#include "scale/scale_models.h"
#include "scale_message_format.h"
#include "serial_fixture.h"
#include "support/screenshots.h"
#include "support/wait_until.h"
#include "unpluggable_scale.h"

#include <QFileInfo>
#include <QListWidget>
#include <gtest/gtest.h>
#include <optional>

using namespace kv;
using kvtest::pollUntil;

namespace {

// Every test here uses one model. published() turns a raw weight into the text the parser is
// expected to publish for it, through the same ScaleMessageFormat the simulator frames with.
const QString Model = QStringLiteral("AND 4327");

QString published(const char* weight)
{
    return ScaleMessageFormat(*FindScaleModel(Model)).publishedWeight(QLatin1String(weight));
}

// Each test starts with a simulated AND 4327 sending 100, device 2 mapped to its link, the scale
// set up through the global SetUpScale, and the first weight already read. The clock is manual, so
// time-outs move only when the test advances it.
class ScaleReconnect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept in an optional so it is emplaced after the other members exist and destroyed in
        // TearDown, before them.
        m_recorder.emplace(m_messages);
        ASSERT_FALSE(m_scale.started().isEmpty());
        // Device number 2 leads to the simulator's link, and the settings name port "2", so set-up
        // opens that link.
        m_settings.mapPort(2, m_scale.link());
        Settings.ScalePort1 = QStringLiteral("2");
        Settings.ScaleBaudRate1 = QStringLiteral("9600");
        Settings.ScaleMakeModel1 = Model;
        // From here on the input reads the manual clock, so the three-second silence and the
        // reopen spacing depend on m_clock.advance, not on wall time.
        input().setClock(m_clock.source());
        SetUpScale(1);
        ASSERT_TRUE(input().cmScale().Connected());
        // pollUntil counts raised errors in m_raised. Each test begins only once the first weight
        // is published.
        ASSERT_TRUE(pollUntil(
            input(), [&] { return input().LatestWeight() == published("100"); }, m_raised));
    }
    void TearDown() override { m_recorder.reset(); }

    ScaleInput& input() { return m_programScale.input(); }
    // Ticks for a while of real time, whatever happens.
    void idle(int milliseconds)
    {
        // The predicate never holds, so this always runs the full time and its result is ignored.
        pollUntil(
            input(), [] { return false; }, m_raised, milliseconds);
    }
    // What the diagnostics window lists (while hidden: only the events).
    QStringList lines() const
    {
        QStringList all;
        // Reads the window's "lbData" list item by item.
        const auto* list = m_window.findChild<QListWidget*>(QStringLiteral("lbData"));
        for (int i = 0; i < list->count(); ++i) {
            all << list->item(i)->text();
        }
        return all;
    }

    kvtest::SettingsFile m_settings;
    kvtest::UnpluggableScale m_scale{Model, QStringLiteral("100")};
    kvtest::ManualClock m_clock;
    QStringList m_messages;
    std::optional<kvtest::MessageRecorder> m_recorder;
    // Declared before m_window, which is built from its input. Members are constructed in
    // declaration order, so swapping the two would hand the window an unbuilt object.
    ProgramScale m_programScale;
    TfmUDF m_window{m_programScale.input(), nullptr};
    int m_raised = 0;
};

// Unplugging raises one error, marks the line lost and stops confirming the live weight, while the
// last value stays. Six seconds of failed reopening raise nothing more. Plugging back in with a
// new weight reopens the port and resumes reading, and the diagnostics list four events in order.
TEST_F(ScaleReconnect, UnpluggedLineIsDistrustedReportedOnceAndReopenedWhenItReturns)
{
    EXPECT_TRUE(LiveWeightConfirmed());
    EXPECT_TRUE(lines().isEmpty());

    m_scale.command("unplug");
    ASSERT_TRUE(pollUntil(
        input(), [&] { return input().LineLost(); }, m_raised));
    EXPECT_EQ(m_raised, 1); // the operator is told once
    // The simulator removes its symlink on unplug, so the device name points at nothing while the
    // line is away.
    EXPECT_FALSE(QFileInfo(m_scale.link()).isSymLink());
    EXPECT_FALSE(LiveWeightConfirmed());
    EXPECT_EQ(input().LatestWeight(), published("100"));

    // Away for a while: the reopening every two seconds fails quietly.
    for (int second = 0; second < 6; ++second) {
        // Six steps of 1000 ms each give several two-second reopen attempts; every one must fail
        // without raising.
        m_clock.advance(1000);
        idle(60);
    }
    EXPECT_TRUE(input().LineLost());
    EXPECT_EQ(m_raised, 1);

    m_scale.command("weight 2500");
    m_scale.command("plug");
    ASSERT_TRUE(pollUntil(
        input(),
        [&] {
            // Time is advanced only while the line is lost, so reopen attempts fall due. Once the
            // line is back, time stands still and the new weight is not counted stale.
            if (input().LineLost()) {
                m_clock.advance(500);
            }
            return input().LatestWeight() == published("2500");
        },
        m_raised))
        << m_scale.replies().toStdString();
    EXPECT_TRUE(LiveWeightConfirmed());
    EXPECT_EQ(m_raised, 1);
    // Gives the "answering again" event time to reach the list before it is read.
    idle(300);

    const QStringList events = lines();
    ASSERT_EQ(events.size(), 4) << events.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(events.at(0).startsWith(QStringLiteral("Scale line lost: ")));
    EXPECT_TRUE(events.at(0).contains(m_scale.link()));
    EXPECT_EQ(events.at(1), QStringLiteral("Scale not answering: no valid weight for 3 s"));
    EXPECT_EQ(events.at(2), QStringLiteral("Scale line back: %1 reopened").arg(m_scale.link()));
    EXPECT_EQ(events.at(3), QStringLiteral("Scale answering again"));

    // Shown only now, so the checks above saw just the event lines a hidden window keeps. The
    // screenshot captures it with those events.
    m_window.show();
    idle(200);
    kvtest::saveScreenshot(m_window, QStringLiteral("scale_diagnostics_line_back"));
}

// The operator reads plain words; what the device said goes to the diagnostics.
TEST_F(ScaleReconnect, LostLineIsToldInPlainWordsWithTheDeviceTextInTheDiagnostics)
{
    // With the timer stopped, the poll runs only through the Tick calls below, and its exception
    // is caught here rather than escaping into the event loop.
    input().tmScale().stop();
    m_scale.command("unplug");
    QStringList told;
    ASSERT_TRUE(kvtest::waitUntil([&] {
        try {
            input().Tick();
        } catch (const EComPort& error) {
            told << error.message();
        }
        return input().LineLost();
    }));
    EXPECT_EQ(told, QStringList{QStringLiteral("The scale line was lost")});
    const QStringList events = lines();
    ASSERT_EQ(events.size(), 1);
    QStringList deviceTexts;
    // CodeText is walked from code 1 until it returns an empty text. Exactly one of those texts
    // must appear in the lost-line event, so the device wording goes to the diagnostics while the
    // operator sees only plain words.
    for (int code = 1; !EComPort::CodeText(code).isEmpty(); ++code) {
        if (events.at(0).contains(EComPort::CodeText(code))) {
            deviceTexts << EComPort::CodeText(code);
        }
    }
    EXPECT_EQ(deviceTexts.size(), 1) << events.at(0).toStdString();
}

// The line stays but no message comes: the weight counts for three seconds
// after the last valid one, and not a moment longer.
TEST_F(ScaleReconnect, SilentScaleStopsCountingAfterThreeSeconds)
{
    // The simulator stops sending, but the line stays open.
    m_scale.command("stop");
    idle(400); // what was on its way has been read
    const QString last = input().LatestWeight();
    struct Step
    {
        qint64 advance;
        bool confirmed;
        int events;
    };
    // Times are counted from the last valid weight: at 2900 ms and at 3000 ms the weight still
    // counts. At 3001 ms it stops counting and one event is listed. A further minute adds no
    // second event.
    const Step steps[] = {{2900, true, 0}, {100, true, 0}, {1, false, 1}, {60000, false, 1}};
    for (const Step& step : steps) {
        m_clock.advance(step.advance);
        idle(60);
        EXPECT_EQ(input().WeightConfirmed(), step.confirmed) << step.advance;
        EXPECT_EQ(lines().size(), step.events) << step.advance;
    }
    // Silence keeps the last weight, does not mark the line lost, and raises no error.
    EXPECT_EQ(input().LatestWeight(), last);
    EXPECT_FALSE(input().LineLost());
    EXPECT_EQ(m_raised, 0);

    m_scale.command("start");
    // Once messages resume, the weight counts again and the list ends with the two matching
    // events.
    ASSERT_TRUE(pollUntil(
        input(), [&] { return input().WeightConfirmed(); }, m_raised));
    idle(200);
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("Scale not answering: no valid weight for 3 s"),
                                    QStringLiteral("Scale answering again")}));
}

// The simulator alone. Unplug removes the link; plug recreates it, pointing at a device under /dev
// whose path the simulator reports and which exists.
TEST(ScaleSimulatorLink, UnplugAndPlugFollowTheLink)
{
    kvtest::UnpluggableScale scale(Model, QStringLiteral("100"));
    const QString first = scale.started();
    ASSERT_FALSE(first.isEmpty());
    scale.command("unplug");
    ASSERT_TRUE(kvtest::waitUntil([&] { return !QFileInfo(scale.link()).isSymLink(); }));
    scale.command("plug");
    ASSERT_TRUE(kvtest::waitUntil([&] { return scale.replies().contains("plugged in on /dev/"); }));
    const QString target = QFileInfo(scale.link()).symLinkTarget();
    EXPECT_TRUE(scale.replies().contains(QStringLiteral("plugged in on ") + target));
    EXPECT_TRUE(QFileInfo::exists(target));
}

} // namespace
