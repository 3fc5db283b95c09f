// The ticket window and the ticket list on a 1280 x 1024 screen with no window
// manager to hold them to it: everything stays on the screen, and the ticket
// window keeps its arrangement through a whole weighing while the scale is not
// answering.
#include "config/settings.h"
#include "support/screenshots.h"
#include "tickets/ticket_database_window.h"
#include "tickets/ticket_window.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace kv;
using namespace kvtest;

namespace {

// The size the primary screen must have; SetUp stops the test otherwise, and every placement check
// measures against a rectangle of this size at the origin.
const QSize Screen(1280, 1024);

// Compares the screen rectangle of each named control with the screen and with where that control
// sat when the window first settled.
class TicketScreen : public TicketWindowFixture
{
protected:
    void SetUp() override
    {
        TicketWindowFixture::SetUp();
        // On any other screen size the containment checks would say nothing about 1280 x 1024, so
        // the test ends here.
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), Screen);
        seedRegisters();
    }

    // Where each control shown sits on the screen, by name.
    static std::map<QString, QRect> placesOf(QWidget& window)
    {
        std::map<QString, QRect> places;
        // findChildren walks all descendants, not only direct children, so controls nested in
        // layouts and group boxes are measured too.
        for (QWidget* control : window.findChildren<QWidget*>()) {
            // Only named, visible controls count, and Qt's internal widgets named "qt_" are left
            // out; two controls sharing a name keep only the later one found.
            if (!control->objectName().isEmpty() && control->isVisible() &&
                !control->objectName().startsWith(QLatin1String("qt_"))) {
                // mapToGlobal gives the top-left corner as it lies on the screen, so nested
                // controls are measured where they actually appear.
                places[control->objectName()] =
                    QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
            }
        }
        return places;
    }
    // Every control shown lies whole on the screen, the warning shows all its
    // lines, and each control is where it was at the start.
    void expectInPlace(QWidget& window, const std::map<QString, QRect>& start)
    {
        const QRect screen(QPoint(0, 0), Screen);
        // frameGeometry rather than geometry, so any frame around the window must fit on the
        // screen as well.
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(screen.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        for (const auto& [name, place] : placesOf(window)) {
            EXPECT_TRUE(screen.contains(place))
                << name.toStdString() << " at " << place.x() << "," << place.y() << " "
                << place.width() << "x" << place.height();
            // A control that first appears in a later stage is only checked to lie on the screen;
            // one present at the start must keep its exact rectangle.
            if (const auto before = start.find(name); before != start.end()) {
                EXPECT_EQ(place, before->second) << name.toStdString();
            }
        }
        auto* warning = window.findChild<QLabel*>(QStringLiteral("laScaleState"));
        if (warning->isVisible()) {
            // heightForWidth gives the height the text needs at the label's current width, so a
            // shorter label would cut off lines; a value that is not positive fails the second
            // check as a warning that does not wrap.
            EXPECT_GE(warning->height(), warning->heightForWidth(warning->width()));
            EXPECT_GT(warning->heightForWidth(warning->width()), 0) << "the warning wraps";
        }
    }
    static bool warned(QWidget& window)
    {
        return window.findChild<QLabel*>(QStringLiteral("laScaleState"))->isVisible();
    }
};

TEST_F(TicketScreen, TicketWindowKeepsEveryControlOnTheScreenAndInPlaceThroughAWeighing)
{
    TfmTicket window(db());
    showAndActivate(window);
    // No scale answers: the warning comes with the window's first second.
    ASSERT_TRUE(waitUntil([&] { return warned(window); }));
    const std::map<QString, QRect> start = placesOf(window);
    expectInPlace(window, start);
    saveScreenshot(window, QStringLiteral("ticket_window_1280x1024_before"));

    // One step of the weighing, with whether the scale warning should be showing once it has run.
    struct Stage
    {
        const char* name;
        std::function<void()> step;
        bool warning;
    };
    const Stage stages[] = {
        {"vehicle looked up",
         [&] {
             // Queued before the look-up, so its question is answered without waiting for a
             // person.
             m_presenter->queueAnswer(false); // CYCLE WEIGH?
             lookUp(window, QStringLiteral("ABC123"), QStringLiteral("New Ticket"));
             // The goods as the operator picks them, so the ticket has its price.
             QComboBox& goods = combo(window, "cbProduct");
             const int index = goods.findText(QStringLiteral("Clean Fill"));
             ASSERT_GE(index, 0);
             goods.setCurrentIndex(index);
             emit goods.activated(index);
             showAndActivate(window);
             saveScreenshot(window, QStringLiteral("ticket_window_1280x1024_during"));
         },
         true},
        {"weighed by hand",
         [&] {
             auto* manual =
                 qobject_cast<QCheckBox*>(&Control(window, QStringLiteral("ckManualWeighing")));
             // Clicked six pixels in from the left edge, halfway down, so the click lands on the
             // box; manual weighing is why this stage expects no warning.
             QTest::mouseClick(manual, Qt::LeftButton, {}, QPoint(6, manual->height() / 2));
             QLineEdit& gross = box(window, "ebGross");
             gross.selectAll();
             QTest::keyClicks(&gross, QStringLiteral("32000"));
             saveScreenshot(window, QStringLiteral("ticket_window_1280x1024_by_hand"));
         },
         false},
        {"saved",
         [&] {
             m_presenter->queueAnswer(false); // CONTENTS ONLY?
             ClickButton(window, "btPrintTicket");
             // After saving, the window goes back to the live weight, so the warning has to
             // return.
             ASSERT_TRUE(waitUntil([&] { return warned(window); }));
             saveScreenshot(window, QStringLiteral("ticket_window_1280x1024_after"));
         },
         true},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        stage.step();
        // Pending show and layout events are handled before the places are measured, so a late
        // relayout is caught.
        QCoreApplication::processEvents();
        EXPECT_EQ(warned(window), stage.warning);
        expectInPlace(window, start);
    }
    // Exactly one ticket is stored, numbered 000001, holding the hand-typed 32000 as its second
    // weight.
    EXPECT_EQ(ticketColumns({"TICKETNO", "REGO", "SECONDWGT"}), QStringList{"000001|ABC123|32000"});
}

TEST_F(TicketScreen, TicketListOpensOnTheScreenWithRowsTallerThanTheirText)
{
    // Three tickets give the grid rows whose heights can be measured.
    for (const char* number : {"000001", "000002", "000003"}) {
        seedTicket(QLatin1String(number), QStringLiteral("ABC123"), QStringLiteral("C"));
    }
    TfmTicketDatabase window(db(), QStringLiteral("Tickets"), nullptr);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(QRect(QPoint(0, 0), Screen).contains(window.frameGeometry()))
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    auto* grid = window.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    ASSERT_EQ(grid->model()->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        // Each row must be taller than one line of the grid's font, so no row's text is clipped.
        EXPECT_GT(grid->rowHeight(row), grid->fontMetrics().height()) << row;
    }
    saveScreenshot(window, QStringLiteral("ticket_list_1280x1024"));
}

} // namespace
