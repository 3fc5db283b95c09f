// Printer jobs written as real PDF files at 600 dpi and read back with
// pdftotext, to prove the page geometry in printer pixels.
#include "config/settings.h"
#include "core/errors.h"
#include "reports/output_engine.h"
#include "reports/printer_canvas.h"
#include "support/scripted_platform.h"
#include "support/pdf_text.h"

#include <QDir>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace kv;
using kvtest::PdfWord;

namespace {

// Matches the resolution given to the PDF page in SetUp, so a quarter-inch margin is 150 printer
// pixels.
constexpr double Dpi = 600.0;
constexpr double MarginInches = 0.25;

// A position read back from the PDF, in printer pixels of the printable area.
struct Spot
{
    int page;
    double x;
    double y;
    double right;
};

Spot spot(const PdfWord& word)
{
    // PDF word boxes are in points, 72 an inch, from the paper's corner. Times 600 / 72 gives
    // paper pixels, and less the 150 margin gives printable-area pixels; 54 points, for example,
    // is 450 - 150 = 300.
    const auto px = [](double points) { return points * Dpi / 72.0 - MarginInches * Dpi; };
    return {word.page, px(word.xMin), px(word.yMin), px(word.xMax)};
}

// Text tops and right ends come back within a pixel or two of where they were drawn.
constexpr double Tolerance = 2.0;

void setEnv(const char* name, const QString& value)
{
    // A null value means unset. qEnvironmentVariable gives a null string for an absent variable,
    // so TearDown removes one that was absent before.
    if (value.isNull()) {
        qunsetenv(name);
    } else {
        qputenv(name, value.toUtf8());
    }
}

class PrintedPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Saved so that TearDown can put back the caller's value once the test's folder is gone.
        m_savedPdfDir = qEnvironmentVariable("KELVAMORAN_PDF_DIR");
        setEnv("KELVAMORAN_PDF_DIR", m_dir.path());
        // 8.5 x 11.5 inch paper less quarter-inch margins: 4800 x 6600 printer pixels.
        kvtest::TestPlatform().pdfPage = PdfPageSetup{
            QPageLayout(QPageSize(QSizeF(8.5, 11.5), QPageSize::Inch), QPageLayout::Portrait,
                        QMarginsF(MarginInches, MarginInches, MarginInches, MarginInches),
                        QPageLayout::Inch),
            static_cast<int>(Dpi)};
        // At 10 point the line advance is 91 and a column unit is 10 * 4800 / 700 pixels.
        Settings.PrinterFontsize = 10;
        OutputToPrinter = true;
    }

    void TearDown() override { setEnv("KELVAMORAN_PDF_DIR", m_savedPdfDir); }

    // Reads back the one PDF the jobs since the last call wrote.
    kvtest::PdfWords readJob()
    {
        // Files come newest first. Each call expects exactly one more PDF than the calls before
        // it, so a job that wrote none, or two, fails here.
        const QStringList files =
            QDir(m_dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
        EXPECT_EQ(files.size(), m_readFiles + 1) << files.join(' ').toStdString();
        if (files.isEmpty()) {
            return {};
        }
        ++m_readFiles;
        return kvtest::ReadPdfWords(QDir(m_dir.path()).absoluteFilePath(files.first()));
    }

    static Spot only(const kvtest::PdfWords& words, const QString& text)
    {
        const std::vector<PdfWord> found = words.find(text);
        EXPECT_EQ(found.size(), 1u) << text.toStdString();
        // A far-off spot for a missing word makes every later position check fail as well, without
        // reading an empty vector.
        return found.empty() ? Spot{0, -1e9, -1e9, -1e9} : spot(found.front());
    }

    QTemporaryDir m_dir;
    QString m_savedPdfDir;
    int m_readFiles = 0;
};

} // namespace

TEST_F(PrintedPages, HeaderFirstLineAndLineAdvance)
{
    OutputBegin(QStringLiteral("P"));
    // OutputBegin takes the page size from the layout, so the printable area is known before the
    // first line.
    EXPECT_EQ(PageWidth, 4800);
    EXPECT_EQ(PageHeight, 6600);
    OutputLine(QStringLiteral("First"));
    OutputLine(QStringLiteral("Second"));
    OutputLine(QStringLiteral("Third"));
    OutputEnd();

    const kvtest::PdfWords words = readJob();
    EXPECT_EQ(words.pages, 1);
    const Spot page = only(words, "Page:1");
    EXPECT_NEAR(page.x, 4800 - 500, Tolerance);
    EXPECT_NEAR(page.y, 50, Tolerance);
    const Spot first = only(words, "First");
    EXPECT_NEAR(first.x, 0, Tolerance);
    EXPECT_NEAR(first.y, 50 + 91, Tolerance);
    // Gaps between lines are held to half a pixel, since both words share the same read-back
    // offset.
    EXPECT_NEAR(only(words, "Second").y - first.y, 91, 0.5);
    EXPECT_NEAR(only(words, "Third").y - first.y, 182, 0.5);
}

TEST_F(PrintedPages, LinesPast6500GoToANumberedSecondPage)
{
    OutputBegin(QStringLiteral("P"));
    for (int n = 1; n <= 75; ++n) {
        OutputLine(QStringLiteral("L%1").arg(n));
    }
    OutputEnd();

    const kvtest::PdfWords words = readJob();
    EXPECT_EQ(words.pages, 2);
    const Spot last = only(words, "L70");
    EXPECT_EQ(last.page, 1);
    EXPECT_NEAR(last.y, 6420, Tolerance);
    const Spot next = only(words, "L71");
    EXPECT_EQ(next.page, 2);
    EXPECT_NEAR(next.y, 141, Tolerance);
    const Spot header = only(words, "Page:2");
    EXPECT_EQ(header.page, 2);
    EXPECT_NEAR(header.y, 50, Tolerance);
    // The header's x is 4800 - 500 on every page.
    EXPECT_NEAR(header.x, 4300, Tolerance);
}

TEST_F(PrintedPages, RowsBreakBelowTheHeaderAndAlignRight)
{
    // Positions are set once, and only the texts change from row to row. The second column is
    // right-aligned at 28 units.
    ColumnPositions[0] = 0;
    ColumnPositions[1] = -28;
    OutputBegin(QStringLiteral("P"));
    OutputLine(QStringLiteral("Title"));
    for (int n = 1; n <= 72; ++n) {
        ColumnTexts[0] = QStringLiteral("R%1").arg(n);
        ColumnTexts[1] = QString::number(n * 1111);
        OutputColumns(ColumnTexts, ColumnPositions, 2);
    }
    OutputEnd();

    const kvtest::PdfWords words = readJob();
    const Spot broke = only(words, "R70");
    EXPECT_EQ(broke.page, 2);
    EXPECT_NEAR(broke.y, 141, Tolerance);
    EXPECT_EQ(only(words, "Page:2").page, 2);
    // Every amount ends at 28 units of 10 * 4800 / 700 pixels.
    for (const int n : {1, 7, 70, 72}) {
        // Each amount's right end is 28 * 10 * 4800 / 700 = 1920, however many digits it has and
        // on either page.
        EXPECT_NEAR(only(words, QString::number(n * 1111)).right, 1920, Tolerance) << n;
    }
}

TEST_F(PrintedPages, PageNumbersSuppressedForOneJobOnly)
{
    SuppressPageNumbers = true;
    OutputBegin(QStringLiteral("P"));
    OutputLine(QStringLiteral("Receipt"));
    OutputEnd();
    const kvtest::PdfWords receipt = readJob();
    EXPECT_TRUE(receipt.find("Page:1").empty());
    EXPECT_NEAR(only(receipt, "Receipt").y, 141, Tolerance);

    // The second job needs the printer flag again; without suppression its header is back at y 50.
    OutputToPrinter = true;
    OutputBegin(QStringLiteral("P"));
    OutputLine(QStringLiteral("Report"));
    OutputEnd();
    EXPECT_NEAR(only(readJob(), "Page:1").y, 50, Tolerance);
}

TEST_F(PrintedPages, CopyrightLineAtTheFootOfTheLastPage)
{
    OutputBegin(QStringLiteral("P"));
    for (int n = 1; n <= 75; ++n) {
        OutputLine(QStringLiteral("L%1").arg(n));
    }
    OutputEnd();

    const kvtest::PdfWords words = readJob();
    // The notice is found by one of its words, which must appear once in the whole job.
    const std::vector<PdfWord> notice = words.find(QStringLiteral("Kelvamoran"));
    ASSERT_EQ(notice.size(), 1u);
    const Spot foot = spot(notice.front());
    EXPECT_EQ(foot.page, words.pages);
    EXPECT_NEAR(foot.y, 6600 - 83, Tolerance);
    // The notice's bottom, in paper pixels, stays within the printable bottom at 6600 + 150.
    EXPECT_LE(notice.front().yMax * Dpi / 72.0, 6600 + MarginInches * Dpi);
    EXPECT_EQ(words.find(QStringLiteral("Copyright")).size(), 1u);
}

TEST_F(PrintedPages, LandscapeSwapsTheGeometry)
{
    OutputBegin(QStringLiteral("L"));
    EXPECT_EQ(PageWidth, 6600);
    EXPECT_EQ(PageHeight, 4800);
    OutputLine(QStringLiteral("Wide"));
    OutputEnd();
    // Landscape swaps width and height, so the header sits at 6600 - 500 = 6100.
    EXPECT_NEAR(only(readJob(), "Page:1").x, 6100, Tolerance);

    // Any other code keeps landscape.
    OutputToPrinter = true;
    // "?" is neither L nor P, so the width stays at landscape's 6600 until "P" brings back 4800.
    OutputBegin(QStringLiteral("?"));
    EXPECT_EQ(PageWidth, 6600);
    OutputEnd();
    OutputToPrinter = true;
    OutputBegin(QStringLiteral("P"));
    EXPECT_EQ(PageWidth, 4800);
    OutputEnd();
}

TEST_F(PrintedPages, FolderThatCannotBeMadeFailsTheJob)
{
    // A plain file sits where the PDF folder's parent must be, so the folder cannot be made and
    // OutputBegin throws kv::Error.
    QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setEnv("KELVAMORAN_PDF_DIR", blocker.fileName() + QStringLiteral("/inside"));
    EXPECT_THROW(OutputBegin(QStringLiteral("P")), kv::Error);
}

TEST(PrintedPagesWithoutPrinter, JobLandsInDocumentsAndTheOperatorIsTold)
{
    // With a real printer installed the job would be sent to it, so the test runs only on machines
    // without one.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        GTEST_SKIP() << "a printer is installed; this job would go to it";
    }
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedPdfDir = qgetenv("KELVAMORAN_PDF_DIR");
    // HOME and XDG_CONFIG_HOME point at a temporary home, so the documents folder resolves inside
    // it. The PDF folder variable is unset, so the fallback path is taken.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qunsetenv("KELVAMORAN_PDF_DIR");
    const kvtest::ScriptedPlatform& presenter = kvtest::TestPlatform();

    OutputToPrinter = true;
    // The index is looked up for a name that no printer has.
    PrinterIndex = PrinterIndexOf(QStringLiteral("No Such Printer"));
    OutputBegin(QStringLiteral("P"));
    OutputLine(QStringLiteral("Nothing lost"));
    OutputEnd();

    // The environment is restored before any ASSERT, because a failed ASSERT returns at once and
    // would leave the temporary home in place.
    qputenv("HOME", savedHome);
    savedConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", savedConfig);
    if (!savedPdfDir.isNull()) {
        qputenv("KELVAMORAN_PDF_DIR", savedPdfDir);
    }

    const QDir folder(home.path() + "/Documents/Kelvamoran");
    const QStringList files = folder.entryList({QStringLiteral("Report-*.pdf")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString path = folder.absoluteFilePath(files.first());
    // Exactly one message is shown. It starts with the no-printer sentence and ends with the PDF's
    // path in native separators.
    ASSERT_EQ(presenter.textsOf(QStringLiteral("message")).size(), 1);
    const QString message = presenter.textsOf(QStringLiteral("message")).first();
    EXPECT_TRUE(message.startsWith("No printer is available.")) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QDir::toNativeSeparators(path))) << message.toStdString();
    EXPECT_EQ(kvtest::ReadPdfWords(path).find(QStringLiteral("lost")).size(), 1u);
}
