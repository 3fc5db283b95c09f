// The ticket window while the scale line is unplugged and plugged in again:
// a live weight no valid message has confirmed lately is not taken, the
// window says why, and manual weighing still works.
#include "scale/unpluggable_scale.h"
#include "support/screenshots.h"
#include "tickets/ticket_rules.h"
#include "tickets/ticket_window.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;
using namespace kvtest;

namespace {

class TicketScaleLost : public TicketWindowFixture
{
protected:
    void SetUp() override
    {
        TicketWindowFixture::SetUp();
        seedRegisters();
        ASSERT_FALSE(m_line.started().isEmpty());
        m_settingsFile.mapPort(2, m_line.link());
        Settings.ScalePort1 = QStringLiteral("2");
        Settings.ScaleBaudRate1 = QStringLiteral("9600");
        Settings.ScaleMakeModel1 = QStringLiteral("AND 4407");
        m_scale = std::make_unique<ScaleInput>();
        m_scale->setClock(m_clock.source());
        SetProgramScaleInput(m_scale.get());
        m_scale->SetUpScale(1);
        ASSERT_TRUE(m_scale->cmScale().Connected());
    }

    bool poll(const std::function<bool()>& done) { return pollUntil(*m_scale, done, m_raised); }
    static bool warned(QWidget& window)
    {
        return window.findChild<QLabel*>(QStringLiteral("laScaleState"))->isVisible();
    }
    QString lastMessage() const
    {
        return m_presenter->texts().value(m_presenter->texts().size() - 1);
    }
    // Unplugs the line and lets the three seconds pass.
    void unplugAndWait(QWidget& window)
    {
        m_line.command("unplug");
        ASSERT_TRUE(poll([&] { return m_scale->LineLost(); }));
        m_clock.advance(ScaleInput::ConfirmedFor + 100);
        ASSERT_TRUE(poll([&] { return warned(window); }));
    }

    UnpluggableScale m_line{QStringLiteral("AND 4407"), QStringLiteral("14200")};
    ManualClock m_clock;
    int m_raised = 0;
};

TEST_F(TicketScaleLost, UnconfirmedWeightIsRefusedUntilTheLineIsBackOrWeighingIsManual)
{
    Settings.PricingMode.clear(); // weights only: no price is asked for
    TfmTicket window(db());
    showAndActivate(window);
    ASSERT_TRUE(poll([&] { return text(window, "ebGross") == QLatin1String("14200"); }));
    EXPECT_FALSE(warned(window));

    unplugAndWait(window);
    const QString refusal = LiveWeightProblem(false, false);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Scale not answering")));
    for (const char* button : {"btGrossOnly", "btTareOnly", "btPrintTicket"}) {
        const qsizetype before = m_presenter->texts().size();
        ClickButton(window, QLatin1String(button));
        EXPECT_EQ(m_presenter->texts().size(), before + 1) << button;
        EXPECT_EQ(lastMessage(), refusal) << button;
        EXPECT_TRUE(Control(window, QLatin1String(button)).isEnabled()) << button;
    }
    EXPECT_TRUE(tickets().isEmpty());
    EXPECT_TRUE(pdfFiles().isEmpty());
    saveScreenshot(window, QStringLiteral("ticket_window_scale_not_answering"));

    // Plugged in again: the new weight comes through and is taken.
    m_line.command("weight 41000");
    m_line.command("plug");
    ASSERT_TRUE(poll([&] {
        if (m_scale->LineLost()) {
            m_clock.advance(500);
        }
        return text(window, "ebGross") == QLatin1String("41000") && !warned(window);
    }));
    QTest::keyClicks(combo(window, "cbTruckRego").lineEdit(), QStringLiteral("TRK9"));
    ClickButton(window, "btGrossOnly");
    EXPECT_EQ(tickets().size(), 1);
    EXPECT_EQ(pdfFiles().size(), 1);

    // With the scale away again, a weight typed by hand is still taken.
    unplugAndWait(window);
    auto* manual = qobject_cast<QCheckBox*>(&Control(window, QStringLiteral("ckManualWeighing")));
    QTest::mouseClick(manual, Qt::LeftButton, {}, QPoint(6, manual->height() / 2));
    ASSERT_TRUE(manual->isChecked());
    EXPECT_FALSE(warned(window));
    QLineEdit& gross = box(window, "ebGross");
    gross.selectAll();
    QTest::keyClicks(&gross, QStringLiteral("30000"));
    QTest::keyClick(&gross, Qt::Key_Return);
    QTest::keyClicks(combo(window, "cbTruckRego").lineEdit(), QStringLiteral("TRK9"));
    ClickButton(window, "btGrossOnly");
    EXPECT_EQ(tickets().size(), 2);
    EXPECT_EQ(m_raised, 2); // each unplugging told once
}

} // namespace
