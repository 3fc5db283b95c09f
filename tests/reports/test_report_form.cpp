// The on-screen report window: label geometry, scrolling, position and a
// whole screen job through the output engine.
#include "reports/output_engine.h"
#include "reports/report_canvas.h"
#include "reports/report_form.h"
#include "support/modal_watch.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

using namespace kv;

namespace {

void fillLines(TfmReportForm& form, int lines)
{
    for (int n = 0; n < lines; ++n) {
        form.DisplayInfo(0, n * 16, Qt::black, QStringLiteral("Line %1").arg(n + 1),
                         QStringLiteral("L"));
    }
}

} // namespace

TEST(TfmReportForm, StartsAsACream750SquareCalledOnscreenReport)
{
    const TfmReportForm form;
    EXPECT_EQ(form.windowTitle(), "Onscreen Report");
    EXPECT_EQ(form.size(), QSize(750, 750));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(255, 251, 240));
    EXPECT_EQ(form.labelCount(), 0);
}

TEST(TfmReportForm, DisplayInfoPlacesLeftAndRightAlignedTexts)
{
    TfmReportForm form;
    // Labels are counted from 1 in the order they are added, so this right-aligned value is label
    // 1.
    form.DisplayInfo(308, 32, Qt::black, QStringLiteral("1234.50"), QStringLiteral("R"));
    form.DisplayInfo(66, 32, Qt::black, QStringLiteral("Goods"), QStringLiteral("L"));
    // An empty text still makes a label and takes its place in the count.
    form.DisplayInfo(0, 48, Qt::black, QString(), QStringLiteral("L"));
    form.DisplayInfo(10, 64, Qt::black, QStringLiteral("x"), QStringLiteral("r"));

    ASSERT_EQ(form.labelCount(), 4);
    const QRect right = form.label(1).rect;
    // The form adds 2 to x: right-aligned text given 308 ends at 310, and left-aligned text given
    // 66 starts at 68.
    EXPECT_EQ(right.left() + right.width(), 310); // column -28 ends at 310
    EXPECT_GT(right.width(), 0);
    EXPECT_EQ(right.top(), 32);
    EXPECT_EQ(form.label(2).rect.left(), 68); // column 6 starts at 68
    EXPECT_EQ(form.label(3).text, "");
    EXPECT_EQ(form.label(3).rect.top(), 48);
    EXPECT_EQ(form.label(4).rect.left(), 12); // only upper-case "R" aligns right
    // All four texts fit, so the window keeps its size.
    EXPECT_EQ(form.size(), QSize(750, 750));
}

TEST(TfmReportForm, TextPastTheRightEdgeWidensTheWindow)
{
    TfmReportForm form;
    // Text at 700 ends inside 750, so the width stays.
    form.DisplayInfo(700, 0, Qt::black, QStringLiteral("W"), QStringLiteral("L"));
    const int w = form.label(1).rect.width();
    ASSERT_LT(700 + w, 750);
    EXPECT_EQ(form.width(), 750);

    form.DisplayInfo(740, 16, Qt::black, QStringLiteral("Wide text"), QStringLiteral("R"));
    const int wide = form.label(2).rect.width();
    // Text past the right edge widens the window to the text's x plus its width plus 10, e.g. 740
    // + 60 + 10 = 810 for a 60-pixel text, while the height is left alone.
    EXPECT_EQ(form.width(), 740 + wide + 10);
    EXPECT_EQ(form.height(), 750);
}

TEST(TfmReportForm, KeysAndWheelScrollByLinesAndPages)
{
    TfmReportForm form;
    // 400 lines of 16 pixels make a canvas far taller than the view, giving the more than four
    // pages of range the steps need.
    fillLines(form, 400);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QScrollBar* bar = form.scrollArea()->verticalScrollBar();
    const int page = bar->pageStep();
    ASSERT_GT(bar->maximum(), 4 * page);
    QWidget* viewport = form.scrollArea()->viewport();

    // Sends a wheel event straight to the canvas; a negative delta, a turn towards the user, moves
    // one page down and a positive one moves back.
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form.canvas(), &event);
    };
    const struct
    {
        const char* step;
        std::function<void()> act;
        int expected;
    } steps[] = {
        {"Down", [&] { QTest::keyClick(&form, Qt::Key_Down); }, 66},
        {"Down", [&] { QTest::keyClick(&form, Qt::Key_Down); }, 132},
        {"Up", [&] { QTest::keyClick(&form, Qt::Key_Up); }, 66},
        {"PageDown", [&] { QTest::keyClick(&form, Qt::Key_PageDown); }, 66 + page},
        {"PageUp", [&] { QTest::keyClick(&form, Qt::Key_PageUp); }, 66},
        {"wheel towards", [&] { wheel(-120); }, 66 + page},
        {"wheel away", [&] { wheel(120); }, 66},
        {"End", [&] { QTest::keyClick(&form, Qt::Key_End); }, bar->maximum()},
        {"Home", [&] { QTest::keyClick(&form, Qt::Key_Home); }, 0},
        {"Up at the top", [&] { QTest::keyClick(&form, Qt::Key_Up); }, 0},
    };
    // Steps run in order and each expects the position left by the one before: Up and Down move 66
    // pixels, PageUp, PageDown and the wheel one page step, End and Home go to the ends, and Up at
    // the top stays at 0.
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(bar->value(), step.expected) << step.step;
    }
}

TEST(TfmReportForm, DoubleClickCloses)
{
    TfmReportForm form;
    fillLines(form, 3);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // A double-click on the canvas hides the form.
    QTest::mouseDClick(form.canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(form.isVisible());
}

TEST(TfmReportForm, MovesToTenTenWhenActivated)
{
    TfmReportForm form;
    form.move(300, 200);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Wherever the form was placed, activation puts it 10 pixels right and down from its screen's
    // top-left corner.
    const QPoint origin = form.screen()->geometry().topLeft();
    EXPECT_EQ(form.pos(), origin + QPoint(10, 10));
}

TEST(TfmReportForm, KeepsAndDrawsEveryTextPastTenThousand)
{
    TfmReportForm form;
    // 12001 labels, past ten thousand, with the last a run of X's so it leaves plenty of ink.
    fillLines(form, 12000);
    form.DisplayInfo(0, 12000 * 16, Qt::black, QStringLiteral("XXXXXXXXXXXX"), QStringLiteral("L"));
    ASSERT_EQ(form.labelCount(), 12001);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(&form, Qt::Key_End);
    // After End the canvas reaches past the last label's bottom.
    EXPECT_GT(form.canvas()->height(), form.label(12001).rect.bottom());

    // The last text is painted at the bottom of the scrolled view.
    const QImage view = form.scrollArea()->viewport()->grab().toImage();
    // Label rectangles are in canvas coordinates; adding the canvas position, negative once
    // scrolled, gives viewport coordinates.
    const QRect last = form.label(12001).rect.translated(form.canvas()->pos());
    int dark = 0;
    for (int y = last.top(); y <= last.bottom(); ++y) {
        for (int x = last.left(); x <= last.right(); ++x) {
            // Pixels outside the grabbed view are skipped; gray below 100 counts as ink, and more
            // than 20 such pixels show the text was painted.
            if (view.rect().contains(x, y) && qGray(view.pixel(x, y)) < 100) {
                ++dark;
            }
        }
    }
    EXPECT_GT(dark, 20);
}

TEST(OutputEngineOnScreen, ThreeColumnReportIsModalAndFreedWhenClosed)
{
    // The global output engine goes to the screen only; OutputEnd then shows the collected lines
    // in a modal form.
    OutputToPrinter = false;
    OutputToScreen = true;
    OutputBegin(QStringLiteral("P"));
    OutputLine(QStringLiteral("KELVAMORAN TRUCK REPORT From 01/03/2025  To 07/03/2025"));
    OutputLine(QString());
    ColumnPositions[0] = 0;
    // A negative position aligns right, ending at that column, so -12 ends "Weight" at column 12,
    // while 13 and 21 start their texts there.
    ColumnPositions[1] = -12;
    ColumnPositions[2] = 13;
    ColumnPositions[3] = 21;
    const QStringList rows[] = {
        {"Truck ID", "Weight", "", "Value"},    {"ABC123", "32000", "Kg", "$  120.50"},
        {"XYZ987", "14250", "Kg", "$   64.00"}, {"TRK001", "1250", "Kg", "$    5.60"},
        {"Total:", "47500", "Kg", "$  190.10"},
    };
    for (const QStringList& row : rows) {
        for (int k = 0; k < row.size(); ++k) {
            ColumnTexts[k] = row[k];
        }
        // Each row fills the four column texts before they are output together.
        OutputColumns(ColumnTexts, ColumnPositions, 4);
    }

    QPointer<TfmReportForm> shown;
    bool wasModal = false;
    int labels = 0;
    // The callback runs while the modal form is open, checks it and closes it, which lets
    // OutputEnd return.
    kvtest::OnNextModalOf<TfmReportForm>([&](TfmReportForm& form) {
        shown = &form;
        wasModal = form.isModal();
        labels = form.labelCount();
        // Heading "Weight" ends at 12 units; a row's value starts at 21 units.
        EXPECT_EQ(form.label(4).rect.right() + 1, 12 * 11 + 2);
        // Labels 1 and 2 are the lines at y 0 and 16 and labels 3 to 5 the headings at 32; label
        // 9, the first row's last text, is one line lower at 48.
        EXPECT_EQ(form.label(4).rect.top(), 32);
        EXPECT_EQ(form.label(5).rect.left(), 21 * 11 + 2);
        EXPECT_EQ(form.label(9).rect.top(), 48);
        kvtest::saveScreenshot(form, QStringLiteral("onscreen_report"));
        form.close();
    });
    OutputEnd();

    EXPECT_TRUE(wasModal);
    // 2 lines, 3 headings (the empty one adds nothing) and 4 rows of 4.
    EXPECT_EQ(labels, 2 + 3 + 16);
    // The pointer is null after OutputEnd, so the form was deleted once it closed.
    EXPECT_TRUE(shown.isNull());
}
