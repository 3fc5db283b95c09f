// The output engine's placement of lines, rows, headers and fonts, recorded
// without a printer or a window.
#include "config/settings.h"
#include "reports/output_engine.h"
#include "support/recording_devices.h"

#include <gtest/gtest.h>

using namespace kv;
using kvtest::DrawnText;

namespace kv {
// Lets gtest print a PrintFont in failure messages as face, size and any style words. It sits in
// namespace kv so that argument-dependent lookup finds it beside the type.
void PrintTo(const PrintFont& font, std::ostream* out)
{
    *out << font.face.toStdString() << ' ' << font.size << (font.bold ? " bold" : "")
         << (font.italic ? " italic" : "") << (font.underline ? " underline" : "");
}
} // namespace kv

namespace {

// Fixture for an engine whose state is global. The output flags, print size, page number,
// suppression flag and shared column arrays outlive a test, so each test starts from a known size
// and destination.
class OutputEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Settings.PrinterFontsize = 10;
        toPrinter();
    }

    // Sets exactly one destination flag. Tests with several jobs call it again before each later
    // job.
    static void toPrinter()
    {
        OutputToPrinter = true;
        OutputToScreen = false;
    }

    static void toScreen()
    {
        OutputToPrinter = false;
        OutputToScreen = true;
    }

    // The one text of the last job equal to text.
    DrawnText only(const QString& text) const
    {
        // find returns every drawn text equal to this one, so a text drawn twice also fails the
        // count.
        const std::vector<DrawnText> found = devices.lastPrintJob().find(text);
        EXPECT_EQ(found.size(), 1u) << text.toStdString();
        // An empty DrawnText lets the test go on after a missed text instead of reading from an
        // empty vector.
        return found.empty() ? DrawnText{} : found.front();
    }

    static void writeRow(std::initializer_list<QString> texts, std::initializer_list<int> positions)
    {
        // Only the first texts.size() slots of the global arrays are overwritten. Later slots keep
        // what an earlier row left there, which the engine skips because the count passed is the
        // number of texts.
        std::copy(texts.begin(), texts.end(), ColumnTexts.begin());
        std::copy(positions.begin(), positions.end(), ColumnPositions.begin());
        OutputColumns(ColumnTexts, ColumnPositions, static_cast<int>(texts.size()));
    }

    // The print and screen jobs the tests inspect are read back from here, the latest through
    // lastPrintJob and lastScreenJob.
    kvtest::RecordingDevices devices;
};

// Builds an expected font. Styles default to off, as on a header or a plain line.
PrintFont font(const QString& face, int size, bool bold = false, bool italic = false,
               bool underline = false)
{
    return PrintFont{face, size, bold, italic, underline};
}

} // namespace

// Header "Page:1" goes at x 4800 - 500 and y 50 in the header face at the print size. Lines start
// one advance below it, 141 then 232, at the left edge.
TEST_F(OutputEngineTest, FirstLineComesAfterTheNumberedHeader)
{
    OutputBegin(QStringLiteral("P"));
    OutputLine(QStringLiteral("first"));
    OutputLine(QStringLiteral("second"));
    OutputEnd();

    const kvtest::PrintLog& job = devices.lastPrintJob();
    ASSERT_GE(job.texts.size(), 3u);
    const DrawnText header = job.texts.front();
    EXPECT_EQ(header.text, "Page:1");
    EXPECT_EQ(header.x, 4800 - 500);
    EXPECT_EQ(header.y, 50);
    EXPECT_EQ(header.font, font("Arial", 10));
    EXPECT_EQ(only("first").y, 50 + 91);
    EXPECT_EQ(only("first").x, 0);
    EXPECT_EQ(only("second").y, 50 + 2 * 91);
    EXPECT_EQ(PageNumber, 1);
    EXPECT_TRUE(job.ended);
}

TEST_F(OutputEngineTest, SuppressedNumbersKeepTheHeaderLineForOneJobOnly)
{
    // Suppression lasts one job. The receipt line still sits at 141, as if the header line were
    // there, and the flag is false again after OutputEnd.
    SuppressPageNumbers = true;
    OutputBegin(QStringLiteral("P"));
    OutputLine(QStringLiteral("receipt"));
    OutputEnd();
    EXPECT_TRUE(devices.lastPrintJob().find("Page:1").empty());
    EXPECT_EQ(only("receipt").y, 141);
    EXPECT_FALSE(SuppressPageNumbers);

    // The second job needs the printer flag set again before it begins.
    toPrinter();
    OutputBegin(QStringLiteral("P"));
    OutputLine(QStringLiteral("report"));
    OutputEnd();
    EXPECT_EQ(only("Page:1").y, 50);
}

struct AdvanceCase
{
    int size;
    int pixelsPerInch;
    int advance;
};

class LineAdvance : public OutputEngineTest, public ::testing::WithParamInterface<AdvanceCase>
{
};

// The advance is size * pixels per inch / 66, rounded half to even. For example, 10 * 600 / 66 =
// 90.9 gives 91, 12 * 600 / 66 = 109.09 gives 109, and 8 * 300 / 66 = 36.4 gives 36.
TEST_P(LineAdvance, IsSizeTimesResolutionOver66RoundedHalfToEven)
{
    const AdvanceCase c = GetParam();
    // Resolution and size are set before OutputBegin, so the job takes them from the start.
    devices.page.pixelsPerInch = c.pixelsPerInch;
    Settings.PrinterFontsize = c.size;
    OutputBegin(QStringLiteral("P"));
    OutputLine(QStringLiteral("one"));
    OutputLine(QStringLiteral("two"));
    OutputEnd();
    EXPECT_EQ(only("one").y, 50 + c.advance);
    EXPECT_EQ(only("two").y, 50 + 2 * c.advance);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LineAdvance,
                         ::testing::Values(AdvanceCase{10, 600, 91}, AdvanceCase{12, 600, 109},
                                           AdvanceCase{8, 300, 36},
                                           // 2.5 and 7.5: halves go to the even neighbour
                                           AdvanceCase{11, 15, 2}, AdvanceCase{11, 45, 8}));

// A line whose top would pass the page height less 100 (6600 - 100 = 6500) opens a new page. L71
// would land at 6420 + 91 = 6511, so it goes to page 2 at 141, under "Page:2".
TEST_F(OutputEngineTest, LinePastPageHeightLess100StartsANumberedPage)
{
    OutputBegin(QStringLiteral("P"));
    for (int n = 1; n <= 75; ++n) {
        OutputLine(QStringLiteral("L%1").arg(n));
    }
    OutputEnd();

    // 141 + 69 * 91 = 6420 is the last position not past 6500.
    EXPECT_EQ(only("L70").page, 1);
    EXPECT_EQ(only("L70").y, 6420);
    EXPECT_EQ(only("L71").page, 2);
    EXPECT_EQ(only("L71").y, 141);
    EXPECT_EQ(only("Page:2").page, 2);
    EXPECT_EQ(only("Page:2").y, 50);
    EXPECT_EQ(PageNumber, 2);
}

// The title takes 141, so R1 sits at 232 and R69 at 6420. R70 at 6511 would pass 6500, so it opens
// page 2 and is drawn below the new header at 141, not at 50.
TEST_F(OutputEngineTest, RowThatBreaksThePageGoesBelowTheNewHeader)
{
    OutputBegin(QStringLiteral("P"));
    OutputLine(QStringLiteral("title"));
    for (int n = 1; n <= 75; ++n) {
        // Position -20 right-aligns the second column. Only the first column's text is looked up.
        writeRow({QStringLiteral("R%1").arg(n), QStringLiteral("x")}, {0, -20});
    }
    OutputEnd();

    const DrawnText firstOnPage2 = only("R70");
    EXPECT_EQ(firstOnPage2.page, 2);
    EXPECT_EQ(firstOnPage2.y, 141);
    EXPECT_EQ(only("Page:2").page, 2);
    EXPECT_EQ(only("R69").y, 6420);
}

struct ColumnCase
{
    int pageWidth;
    int size;
    int position;
    QString text;
    int x;
};

class ColumnPlacement : public OutputEngineTest, public ::testing::WithParamInterface<ColumnCase>
{
};

// A position of 0 or more puts the text's left edge at position * unit, rounded. A negative
// position puts its right end at the absolute value in units, so x is that end less the text
// width.
TEST_P(ColumnPlacement, LeftStartsAndRightEndsAtPositionUnits)
{
    const ColumnCase c = GetParam();
    // The page width must be set before OutputBegin for the unit to use it.
    devices.page.width = c.pageWidth;
    Settings.PrinterFontsize = c.size;
    OutputBegin(QStringLiteral("P"));
    // The empty line only moves the row down one advance; only the row's x is checked.
    OutputLine(QString());
    writeRow({c.text}, {c.position});
    OutputEnd();
    EXPECT_EQ(only(c.text).x, c.x);
}

// Unit = size * width / 700; the recording printer's text is 4 * size pixels a character.
INSTANTIATE_TEST_SUITE_P(
    Units, ColumnPlacement,
    ::testing::Values(ColumnCase{4800, 10, 0, "zero", 0},
                      ColumnCase{4800, 10, 6, "six", 411},          // 411.43
                      ColumnCase{4800, 10, -28, "abc", 1920 - 120}, // ends at 28 units
                      ColumnCase{4800, 12, -9, "$ 55.00", 405},     // 740.57 - 336
                      ColumnCase{735, 10, 1, "half", 10},           // 10.5 to even
                      ColumnCase{735, 10, 3, "half3", 32},          // 31.5 to even
                      ColumnCase{735, 10, -1, "r", 10 - 40}));      // 10.5 - 40 = -29.5

// The first row, with count 4, draws a, c and beyond and skips the empty second column. The next
// call, with count 3, leaves out beyond. The count of 200 is treated as 50, so beyond is drawn a
// second time.
TEST_F(OutputEngineTest, EmptyColumnsAndColumnsBeyondTheCountAreNotDrawn)
{
    OutputBegin(QStringLiteral("P"));
    OutputLine(QStringLiteral("title"));
    writeRow({QStringLiteral("a"), QString(), QStringLiteral("c"), QStringLiteral("beyond")},
             {0, 10, 20, 30});
    ColumnTexts[3] = QStringLiteral("beyond");
    OutputColumns(ColumnTexts, ColumnPositions, 3);
    OutputColumns(ColumnTexts, ColumnPositions, 200); // more than 50 columns: 50
    OutputEnd();

    const kvtest::PrintLog& job = devices.lastPrintJob();
    EXPECT_EQ(job.find("a").size(), 3u);
    EXPECT_EQ(job.find("beyond").size(), 2u);
    EXPECT_EQ(job.find("a")[1].y, 141 + 2 * 91); // one advance per row, drawn or not
    EXPECT_EQ(job.find("beyond")[1].y, 141 + 3 * 91);
}

// The header is drawn when the first line arrives, after the styled line. It prints in its own
// face, then puts back the Courier face and size but not the bold, so "ticket" and "more" are
// plain.
TEST_F(OutputEngineTest, HeaderRestoresFaceAndSizeButNotStyle)
{
    OutputBegin(QStringLiteral("P"));
    OutputStyledLine(QStringLiteral("Courier new"), 10, QStringLiteral("B"));
    OutputLine(QStringLiteral("ticket"));
    OutputLine(QStringLiteral("more"));
    OutputEnd();

    EXPECT_EQ(only("Page:1").font, font("Arial", 10));
    EXPECT_EQ(only("ticket").font, font("Courier new", 10));
    EXPECT_EQ(only("more").font, font("Courier new", 10));
}

// An empty face and size 0 keep the face and 10 point and only switch on bold and underline, and
// "styled" lies one 91 advance below "plain". After the 14-point italic line, the page-2 header
// drops italic but keeps the face and 14 point.
TEST_F(OutputEngineTest, StyledLineKeepsFaceAndSizeWhenNotGivenUntilTheNextHeader)
{
    Settings.PrinterFontsize = 10;
    OutputBegin(QStringLiteral("P"));
    OutputLine(QStringLiteral("plain"));
    OutputStyledLine(QString(), 0, QStringLiteral("UB"));
    OutputLine(QStringLiteral("styled"));
    OutputStyledLine(QStringLiteral("Times New Roman"), 14, QStringLiteral("I"));
    for (int n = 0; n < 80; ++n) {
        OutputLine(QStringLiteral("big"));
    }
    OutputEnd();

    EXPECT_EQ(only("styled").font, font("Arial", 10, true, false, true));
    EXPECT_EQ(only("styled").y, 141 + 91);
    const std::vector<DrawnText> big = devices.lastPrintJob().find("big");
    EXPECT_EQ(big.front().font, font("Times New Roman", 14, false, true));
    EXPECT_EQ(big[1].y - big[0].y, 127); // 14 * 600 / 66 = 127.27
    const DrawnText& afterBreak =
        *std::find_if(big.begin(), big.end(), [](const DrawnText& d) { return d.page == 2; });
    EXPECT_EQ(afterBreak.font, font("Times New Roman", 14));
    EXPECT_EQ(afterBreak.y, 50 + 91); // the header line is at the print font size
    // Headers and the next jobs' lines keep the print font size.
    EXPECT_EQ(only("Page:2").font, font("Arial", 10));
}

// Each size gets its own job with the printer flag set again. Both 0 and -3 fall back to 12 for
// the header and the lines, and 12 gives the 109 advance.
TEST_F(OutputEngineTest, PrintFontSizeBelowOneBecomes12)
{
    for (const int size : {0, -3}) {
        Settings.PrinterFontsize = size;
        toPrinter();
        OutputBegin(QStringLiteral("P"));
        OutputLine(QStringLiteral("line"));
        OutputEnd();
        EXPECT_EQ(only("Page:1").font.size, 12) << size;
        EXPECT_EQ(only("line").font.size, 12) << size;
        EXPECT_EQ(only("line").y, 50 + 109) << size;
    }
}

// A size of -5 on a styled line leaves the current 10 in place. The empty face and empty style
// change nothing else that is checked.
TEST_F(OutputEngineTest, StyledLineSizeBelowOneKeepsTheSize)
{
    OutputBegin(QStringLiteral("P"));
    OutputStyledLine(QString(), -5, QString());
    OutputLine(QStringLiteral("line"));
    OutputEnd();
    EXPECT_EQ(only("line").font.size, 10);
}

// Only "L" and "P" change orientation. "X", lower-case "l" and the empty code keep the previous
// job's value. The list is ordered so each of these follows a job of known orientation.
TEST_F(OutputEngineTest, OtherOrientationKeepsThePreviousJobs)
{
    const struct
    {
        const char* code;
        PageOrientation expected;
    } jobs[] = {{"L", PageOrientation::Landscape},
                {"X", PageOrientation::Landscape},
                {"l", PageOrientation::Landscape},
                {"P", PageOrientation::Portrait},
                {"", PageOrientation::Portrait}};
    for (const auto& job : jobs) {
        toPrinter();
        OutputBegin(QString::fromLatin1(job.code));
        OutputEnd();
        EXPECT_EQ(devices.lastPrintJob().orientation, job.expected) << job.code;
    }
}

// Even when the first output is a row, the header is drawn first and R1 sits at 141. R71, at 141 +
// 70 * 91 = 6511, starts page 2.
TEST_F(OutputEngineTest, JobThatStartsWithARowStillGetsItsHeader)
{
    OutputBegin(QStringLiteral("P"));
    for (int n = 1; n <= 71; ++n) {
        writeRow({QStringLiteral("R%1").arg(n)}, {0});
    }
    OutputEnd();
    EXPECT_EQ(only("Page:1").page, 1);
    EXPECT_EQ(only("R1").y, 141);
    EXPECT_EQ(only("Page:2").page, 2);
    EXPECT_EQ(only("R71").page, 2);
}

// At 12 point, 59 lines from 141 put the last top at 141 + 58 * 109 = 6463, still on page 1. Its
// bottom, 6572, passes the foot top 6517, so the notice moves to page 2; with 3 lines it shares
// page 1.
TEST_F(OutputEngineTest, CopyrightLineEndsTheLastPageWithoutCoveringText)
{
    const int footTop = 6600 - 83; // an 8-point line at 600 dpi
    for (const int lines : {3, 59}) {
        // 12-point lines: after 59 of them the text reaches the foot.
        Settings.PrinterFontsize = 12;
        toPrinter();
        OutputBegin(QStringLiteral("P"));
        for (int n = 0; n < lines; ++n) {
            OutputLine(QStringLiteral("text"));
        }
        OutputEnd();
        const kvtest::PrintLog& job = devices.lastPrintJob();
        const DrawnText notice = only(CopyrightNotice());
        EXPECT_EQ(notice.y, footTop) << lines;
        EXPECT_EQ(notice.x, 0);
        EXPECT_EQ(notice.page, job.pages);
        EXPECT_EQ(job.pages, lines == 3 ? 1 : 2);
        // On page 2 the notice's y is counted after page 1's 6600 pixels, so the last line's
        // bottom and the notice top are compared on one scale.
        EXPECT_LE(job.find("text").back().y + 109, notice.y + (notice.page == 1 ? 0 : 6600));
        EXPECT_TRUE(job.ended);
    }
}

TEST_F(OutputEngineTest, EndPrintDocumentSendsWithoutCopyrightAndEndsTheJob)
{
    SuppressPageNumbers = true;
    OutputJobKind = QStringLiteral("Ticket");
    OutputBegin(QStringLiteral("P"));
    OutputStyledLine(QString(), 0, QStringLiteral("B"));
    OutputLine(QStringLiteral("ticket"));
    EndPrintDocument();

    const kvtest::PrintLog& job = devices.lastPrintJob();
    EXPECT_EQ(job.jobKind, "Ticket");
    EXPECT_TRUE(job.ended);
    EXPECT_TRUE(job.find(CopyrightNotice()).empty());
    EXPECT_FALSE(SuppressPageNumbers);
    EXPECT_EQ(OutputJobKind, "Report");
    EXPECT_FALSE(CurrentPrinterFont().bold);

    // Nothing is left to end.
    OutputEnd();
    EXPECT_EQ(devices.printJobs.size(), 1u);
}

TEST_F(OutputEngineTest, PrinterWinsAndGetsThePrinterIndex)
{
    // With both flags set, the printer wins: the screen flag is cleared, no screen job is made,
    // and the printer index goes to the job.
    OutputToScreen = true;
    PrinterIndex = 3;
    OutputBegin(QStringLiteral("P"));
    OutputLine(QStringLiteral("x"));
    OutputEnd();
    // PrinterIndex is global; it goes back to -1 so later tests start from the default.
    PrinterIndex = -1;
    EXPECT_FALSE(OutputToScreen);
    EXPECT_TRUE(devices.screenJobs.empty());
    EXPECT_EQ(devices.lastPrintJob().printerIndex, 3);
    EXPECT_EQ(devices.lastPrintJob().jobKind, "Report");
}

// A screen job draws no page header, so "title" is at y 0 and lines are 16 apart. The right
// column's x of 308 is its right end, 28 units of 11 pixels, marked "R"; the left one is at 6 * 11
// = 66. The empty column and the styled line make no label, and the window counts as shown only
// after OutputEnd.
TEST_F(OutputEngineTest, ScreenLinesAndColumnsBecomeLabels)
{
    toScreen();
    OutputBegin(QStringLiteral("P"));
    OutputLine(QStringLiteral("title"));
    OutputLine(QString());
    writeRow({QStringLiteral("right"), QStringLiteral("left"), QString()}, {-28, 6, 40});
    OutputStyledLine(QStringLiteral("Courier new"), 9, QStringLiteral("B"));
    OutputLine(QStringLiteral("after"));
    // Styling acts on the printer's font even in a screen job.
    EXPECT_EQ(CurrentPrinterFont(), font("Courier new", 9, true));
    EXPECT_EQ(devices.lastScreenJob().shown, 0);
    OutputEnd();

    const kvtest::ScreenLog& screen = devices.lastScreenJob();
    ASSERT_EQ(screen.texts.size(), 5u);
    const auto expect = [&](std::size_t i, int x, int y, const char* text, const char* align) {
        EXPECT_EQ(screen.texts[i].x, x) << i;
        EXPECT_EQ(screen.texts[i].y, y) << i;
        EXPECT_EQ(screen.texts[i].text, QString::fromLatin1(text)) << i;
        EXPECT_EQ(screen.texts[i].alignment, QString::fromLatin1(align)) << i;
    };
    expect(0, 0, 0, "title", "L");
    expect(1, 0, 16, "", "L"); // an empty line is an empty label
    expect(2, 308, 32, "right", "R");
    expect(3, 66, 32, "left", "L");
    expect(4, 0, 48, "after", "L");
    EXPECT_EQ(screen.shown, 1);
}

// The screen advance is the window's pixels per inch / 6: 96 gives 16, 120 gives 20, 144 gives 24
// and 72 gives 12. It is set before each job begins.
TEST_F(OutputEngineTest, ScreenAdvanceFollowsTheWindowResolution)
{
    const struct
    {
        int pixelsPerInch;
        int advance;
    } cases[] = {{96, 16}, {120, 20}, {144, 24}, {72, 12}};
    for (const auto& c : cases) {
        devices.screenPixelsPerInch = c.pixelsPerInch;
        toScreen();
        OutputBegin(QStringLiteral("P"));
        OutputLine(QStringLiteral("a"));
        OutputLine(QStringLiteral("b"));
        OutputEnd();
        EXPECT_EQ(devices.lastScreenJob().texts[1].y, c.advance) << c.pixelsPerInch;
    }
}
