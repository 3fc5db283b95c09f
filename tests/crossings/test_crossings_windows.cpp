// The main window's count of today's unweighed crossings, the list it opens
// and the crossings report on the screen.
#include "app/main_window.h"
#include "core/timing.h"
#include "crossings/crossing_list_window.h"
#include "db/crossing_store.h"
#include "db/database.h"
#include "db/picture_store.h"
#include "reports/report_form.h"
#include "reports/report_site.h"
#include "reports/report_window.h"
#include "support/db_fixture.h"
#include "support/modal_watch.h"
#include "support/screenshots.h"
#include "support/scripted_platform.h"
#include "support/settings_file.h"
#include "support/window_input.h"
#include "ui/picture_view.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace kv;

namespace {

// The day every test here works in: SetUp fills it with crossings and points the scripted clock at
// it, and the report test asks for it by name.
const QDate Day(2026, 12, 10);

class CrossingsWindows : public kvtest::DbFixture
{
protected:
    // The order matters: the base fixture must open the database before FillCrossings can write
    // Day's crossings, and the scripted "now" then lands inside Day, so anything asking for today
    // sees those rows.
    void SetUp() override
    {
        DbFixture::SetUp();
        kvtest::FillCrossings(db(), Day);
        kvtest::TestPlatform().now = kvtest::CrossingsNow(Day);
    }

    // A fixture member, so it exists before SetUp runs and lasts until the test has finished.
    kvtest::SettingsFile m_settings;
};

// Encodes a plain dark-green image of the given size as JPEG bytes in memory, so a picture can be
// stored and its size checked again in the viewer (640×480 in, 640×480 shown).
QByteArray jpeg(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Reads one column's texts from top to bottom; every row must have an item in that column.
QStringList column(const QTableWidget& table, int column)
{
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row) {
        texts << table.item(row, column)->text();
    }
    return texts;
}

TEST_F(CrossingsWindows, TheMainWindowCountsTodaysUnweighedCrossingsAndOpensTheirList)
{
    TfmMain main;
    main.database().open(server().parameters(databaseName()));
    main.resize(1024, 700);
    main.show();
    QPushButton* counter = main.unweighedCrossingsButton();
    // Refreshes the counter now from the database and the scripted clock, so the checks below see
    // Day's count.
    main.showUnweighedCrossings();
    EXPECT_TRUE(counter->isVisible());
    // Two of Day's crossings are unweighed, the same two that the list shows with its box ticked.
    EXPECT_EQ(counter->text(), QStringLiteral("Unweighed crossings today: 2"));
    EXPECT_TRUE(counter->styleSheet().contains(QStringLiteral("red")));
    kvtest::saveScreenshot(main, QStringLiteral("main_window_unweighed_crossings"));

    // The unweighed crossing's picture at its settled weight.
    const qint64 unweighed =
        CrossingStore(db())
            .read({Day.startOfDay(), Day.addDays(1).startOfDay(), true, kvtest::CrossingsNow(Day)})
            .front()
            .number;
    // Gives the first unweighed crossing one 640×480 picture, so the list has one row with a
    // picture and one without.
    PictureStore(db()).addForCrossing(unweighed, 1, jpeg(QSize(640, 480)));
    bool listed = false;
    // Runs while the list is shown modally by the click further down; listed proves that it really
    // opened.
    kvtest::OnNextModalOf<TfmCrossings>([&](TfmCrossings& list) {
        listed = true;
        // Row 0 holds the crossing with the picture, and row 1 has none, so moving between them
        // shows whether the viewer follows the current row.
        list.list()->setCurrentCell(0, 0);
        EXPECT_EQ(list.pictures()->title(), QStringLiteral("Crossing %1").arg(unweighed));
        ASSERT_EQ(list.pictures()->count(), 1);
        EXPECT_EQ(list.pictures()->pictureSize(0), QSize(640, 480));
        list.list()->setCurrentCell(1, 0);
        EXPECT_EQ(list.pictures()->count(), 0);
        list.list()->setCurrentCell(0, 0);
        // The list opens with unweighed-only ticked; column 6 is the status and column 4 the
        // weight, which keeps its decimal part (18500.5).
        EXPECT_TRUE(list.findChild<QCheckBox*>(QStringLiteral("ckUnweighedOnly"))->isChecked());
        EXPECT_EQ(column(*list.list(), 6), (QStringList{"unweighed", "interrupted, unweighed"}));
        EXPECT_EQ(column(*list.list(), 4), (QStringList{"18500.5", "9000"}));
        // Unticked, the whole day: the one on the scale is listed last.
        list.findChild<QCheckBox*>(QStringLiteral("ckUnweighedOnly"))->setChecked(false);
        // Unticking reads the rows again: six crossings for the whole day, the same total the
        // report prints.
        EXPECT_EQ(list.list()->rowCount(), 6);
        EXPECT_EQ(column(*list.list(), 6).last(), QStringLiteral("on the scale"));
        // The fourth row's interrupted crossing lists both of its ticket numbers, separated by a
        // space.
        EXPECT_EQ(column(*list.list(), 7).at(3), QStringLiteral("000202 000203"));
        // The rows were read again: what is shown belongs to the row now current.
        EXPECT_EQ(list.pictures()->count(), 0);
        // In the whole-day list the crossing with the picture has moved to the second row.
        list.list()->setCurrentCell(1, 0);
        EXPECT_EQ(list.pictures()->title(), QStringLiteral("Crossing %1").arg(unweighed));
        EXPECT_EQ(list.pictures()->count(), 1);
        // Lets pending layout and paint events run before the screenshot is taken.
        QApplication::processEvents();
        kvtest::saveScreenshot(list, QStringLiteral("crossings_list"));
        std::optional<std::pair<bool, QDate>> reportAsked;
        // Swaps the real report opener for a recorder, so btReport hands over the box state and
        // the day instead of opening a window; false is expected because the box is unticked.
        list.setReportOpener(
            [&](bool unweighedOnly, const QDate& day) { reportAsked.emplace(unweighedOnly, day); });
        kvtest::ClickButton(list, QStringLiteral("btReport"));
        EXPECT_EQ(reportAsked, std::make_optional(std::make_pair(false, Day)));
        kvtest::ClickButton(list, QStringLiteral("btClose"));
    });
    // The list opens modally inside this click, and the handler above runs before the click
    // returns.
    QTest::mouseClick(counter, Qt::LeftButton);
    EXPECT_TRUE(listed);

    // The next day has one crossing, weighed: nothing to flag.
    kvtest::TestPlatform().now = kvtest::CrossingsNow(Day.addDays(1));
    // With the clock on the next day, the counter has to be refreshed again by hand.
    main.showUnweighedCrossings();
    EXPECT_EQ(counter->text(), QStringLiteral("Unweighed crossings today: 0"));
    EXPECT_FALSE(counter->styleSheet().contains(QStringLiteral("red")));
}

TEST_F(CrossingsWindows, TheCrossingsReportOnTheScreenListsTheDayWithItsTotals)
{
    TfmReport window(db());
    // Asks for all of Day's crossings, not just the unweighed ones, which sets the request's kind
    // to Crossings.
    window.chooseCrossings(false, Day);
    EXPECT_EQ(window.request().kind, ReportKind::Crossings);
    // Output to the screen, so the report appears as a modal form the watch can inspect.
    window.findChild<QRadioButton*>(QStringLiteral("rbScreen"))->setChecked(true);
    bool shown = false;
    kvtest::OnNextModalOf<TfmReportForm>([&](TfmReportForm& form) {
        shown = true;
        const QStringList lines = kvtest::ScreenLines(form);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("KELVAMORAN CROSSINGS REPORT From")));
        // The totals add up: 2 weighed plus 2 unweighed plus 2 interrupted make the 6 crossings.
        EXPECT_EQ(lines.last(),
                  QStringLiteral("Crossings: 6   Weighed: 2   Unweighed: 2   Interrupted: 2"));
        // Checked as a count of matches so that a failure prints the whole report.
        EXPECT_TRUE(lines.filter(QStringLiteral("interrupted, weighed | 000202 000203")).size() ==
                    1)
            << lines.join(QLatin1Char('\n')).toStdString();
        form.resize(900, 500);
        kvtest::saveScreenshot(form, QStringLiteral("crossings_report"));
        // Closing the form ends its modal run, which lets the button click below return.
        form.close();
    });
    kvtest::ClickButton(window, QStringLiteral("xpButton1"));
    EXPECT_TRUE(shown);
}

} // namespace
