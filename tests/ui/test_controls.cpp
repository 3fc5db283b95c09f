/*
 * Tests the custom controls: the gradient panel's band colours, its band rectangles and a rendered
 * panel; the panel button's light and dark shades for given face colours; pressing, dragging out
 * of and disabling a panel button that carries a label; and the aligned edit keeping its alignment
 * while typing. The press tests share a fixture that shows a 140 by 80 button with a 3-pixel bevel
 * and a label at (10, 10).
 */
#include "support/screenshots.h"
#include "ui/edit_align.h"
#include "ui/gradient_panel.h"
#include "ui/panel_button.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;

namespace {

TEST(GradientPanel, BandsRunFromBeginToEndColour)
{
    // Band 127 of 0 to 254 is half-way: red 254 * 127 / 254 = 127 and blue 10 * 127 / 254 = 5.
    const auto colors = TgradientPanel::bandColors(QColor(0, 0, 0), QColor(254, 127, 10));
    EXPECT_EQ(colors.front(), QColor(0, 0, 0));
    EXPECT_EQ(colors.back(), QColor(254, 127, 10));
    EXPECT_EQ(colors[127], QColor(127, 64, 5)); // 127 * 127 / 254 = 63.5 rounds up
}

TEST(GradientPanel, EqualColoursPaintAPlainPanel)
{
    for (const QColor& c : TgradientPanel::bandColors(Qt::red, Qt::red)) {
        EXPECT_EQ(c, QColor(Qt::red));
    }
}

TEST(GradientPanel, BandsCoverTheWidthAndNarrowPanelsShareColumns)
{
    // With 510 pixels for 255 bands, each band is 2 wide: band 0 covers columns 0 and 1, and band
    // 254 ends at 509.
    EXPECT_EQ(TgradientPanel::bandRect(0, 510, 10), QRect(0, 0, 2, 10));
    EXPECT_EQ(TgradientPanel::bandRect(254, 510, 10).right(), 509);
    // 100 pixels for 255 bands: consecutive bands may start at the same column.
    EXPECT_EQ(TgradientPanel::bandRect(0, 100, 5).left(),
              TgradientPanel::bandRect(1, 100, 5).left());

    TgradientPanel panel;
    panel.resize(100, 20);
    panel.setBeginColor(QColor(0, 0, 255));
    panel.setEndColor(QColor(255, 255, 255));
    const QImage image = panel.grab().toImage();
    // The tolerances of 2 leave room for narrow bands sharing columns with their neighbours.
    const QColor left(image.pixel(0, 10));
    const QColor right(image.pixel(99, 10));
    EXPECT_LE(left.red(), 2);
    EXPECT_EQ(left.blue(), 255);
    EXPECT_GE(right.red(), 253);
    EXPECT_GE(right.green(), 253);
}

struct ShadeCase
{
    QColor face;
    QColor light;
    QColor dark;
};

TEST(PanelButton, ShadesFollowTheFaceColour)
{
    // In these cases the light shade is 64 more per channel, capped at 255, and the dark shade 64
    // less, floored at 0: for (100, 200, 30) light is (164, 255, 94) and dark is (36, 136, 0), and
    // for white dark is 191.
    const ShadeCase cases[] = {{Qt::white, Qt::white, QColor(191, 191, 191)},
                               {Qt::black, QColor(64, 64, 64), Qt::black},
                               {QColor(100, 200, 30), QColor(164, 255, 94), QColor(36, 136, 0)}};
    // One button is reused, so each setColor must recompute both shades.
    TPanelButton button;
    for (const ShadeCase& c : cases) {
        button.setColor(c.face);
        EXPECT_EQ(button.lightShade(), c.light) << c.face.name().toStdString();
        EXPECT_EQ(button.darkShade(), c.dark) << c.face.name().toStdString();
    }
}

class PanelButtonPress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_button.resize(140, 80);
        m_button.setBevelWidth(3);
        m_label = new QLabel(QStringLiteral("Pies"), &m_button);
        m_label->move(10, 10);
        // The label is handed to the button before it is shown, so the tests can watch it follow
        // the face.
        m_button.adoptChild(m_label);
        m_button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_button));
    }

    TPanelButton m_button;
    QLabel* m_label = nullptr;
};

TEST_F(PanelButtonPress, OnePressActsOnceAndMovesTheFace)
{
    QSignalSpy clicks(&m_button, &QAbstractButton::clicked);
    QTest::mousePress(&m_button, Qt::LeftButton, {}, QPoint(70, 40));
    EXPECT_TRUE(m_button.isDown());
    // While pressed, the label moves by the bevel width of 3, from (10, 10) to (13, 13).
    EXPECT_EQ(m_label->pos(), QPoint(13, 13));
    QTest::mouseRelease(&m_button, Qt::LeftButton, {}, QPoint(70, 40));
    EXPECT_FALSE(m_button.isDown());
    EXPECT_EQ(m_label->pos(), QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(PanelButtonPress, PressOnTheFaceLabelPressesTheButton)
{
    QSignalSpy clicks(&m_button, &QAbstractButton::clicked);
    QTest::mouseClick(&m_button, Qt::LeftButton, {}, m_label->geometry().center());
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(PanelButtonPress, DragOutAndReleaseOutsideFiresNothing)
{
    QSignalSpy clicks(&m_button, &QAbstractButton::clicked);
    QTest::mousePress(&m_button, Qt::LeftButton, {}, QPoint(70, 40));
    // Leaving the button while the mouse is held lifts it and puts the label back, coming back in
    // presses it again, and releasing outside sends no click.
    QTest::mouseMove(&m_button, QPoint(300, 300));
    EXPECT_FALSE(m_button.isDown());
    EXPECT_EQ(m_label->pos(), QPoint(10, 10));
    QTest::mouseMove(&m_button, QPoint(60, 40));
    EXPECT_TRUE(m_button.isDown());
    QTest::mouseMove(&m_button, QPoint(300, 300));
    QTest::mouseRelease(&m_button, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_FALSE(m_button.isDown());
    EXPECT_EQ(m_label->pos(), QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(PanelButtonPress, DisablingDisablesTheFaceControls)
{
    // The handed-over label follows the button's enabled state both ways.
    m_button.setEnabled(false);
    EXPECT_FALSE(m_label->isEnabled());
    QSignalSpy clicks(&m_button, &QAbstractButton::clicked);
    QTest::mouseClick(&m_button, Qt::LeftButton, {}, QPoint(70, 40));
    EXPECT_EQ(clicks.count(), 0);
    m_button.setEnabled(true);
    EXPECT_TRUE(m_label->isEnabled());
}

TEST(EditAlign, RightAlignedTextStaysRightAlignedWhileTyping)
{
    TEditAlign edit;
    edit.setTextAlignment(Qt::AlignRight);
    edit.show();
    QTest::keyClicks(&edit, QStringLiteral("12.50"));
    EXPECT_EQ(edit.text(), QStringLiteral("12.50"));
    EXPECT_TRUE(edit.alignment() & Qt::AlignRight);
    edit.setTextAlignment(Qt::AlignHCenter);
    EXPECT_TRUE(edit.alignment() & Qt::AlignHCenter);
}

} // namespace
