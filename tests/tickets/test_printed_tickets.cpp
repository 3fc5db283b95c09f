// Tickets printed as real PDF files at 600 dpi, read back with their positions
// and rendered to pictures for the screenshot folder.
#include "reports/output_engine.h"
#include "reports/printer_canvas.h"
#include "support/pdf_text.h"
#include "support/qt_printers.h"
#include "support/scripted_platform.h"
#include "ticket_samples.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace kv;
using kvtest::Blanks;

namespace {

// Printer pixels per inch given to the PDF page setup. px() uses it to turn PDF points into
// printer pixels, at 600 / 72, or about 8.33 pixels a point.
constexpr double Dpi = 600.0;

// A null value removes the variable instead of setting it to an empty string. This lets TearDown
// restore the outer environment as it found it.
void setEnv(const char* name, const QString& value)
{
    if (value.isNull()) {
        qunsetenv(name);
    } else {
        qputenv(name, value.toUtf8());
    }
}

// Starts the program and waits up to 60 seconds. A timeout, a failure to start or a non-zero exit
// code records a non-fatal failure with the tool's stderr and returns an empty string. Callers
// then see no output, and the test carries on.
QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A printed line rebuilt from its words: each word placed at the character
// column its position gives in the fixed-pitch face, blanks in between.
struct PrintedLine
{
    int page;
    // The rounded y that grouped the row's words, so all words of one row share it exactly.
    double y; // printer pixels
    QString text;
};

// Each test gets its own temporary PDF folder, named to the printing code through
// KELVAMORAN_PDF_DIR. It also gets a second temporary folder, passed with a trailing slash to
// PrintTicket, where writeLogo puts logo.bmp. Tests change m_settings and may call usePaper before
// calling print().
class PrintedTickets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pdfDir.isValid());
        ASSERT_TRUE(m_start.isValid());
        // Saved before it is overwritten, so TearDown can put back whatever the surrounding
        // environment had.
        m_savedPdfDir = qEnvironmentVariable("KELVAMORAN_PDF_DIR");
        setEnv("KELVAMORAN_PDF_DIR", m_pdfDir.path());
        // The default paper is 8.5 x 11.5 inches with quarter-inch margins. The docket test
        // replaces it with a roll before printing.
        usePaper(8.5, 11.5, 0.25);
        m_settings = kvtest::SampleSettings();
    }

    void TearDown() override { setEnv("KELVAMORAN_PDF_DIR", m_savedPdfDir); }

    // Sets the page the scripted platform gives the PDF printer. It also keeps the margin for
    // px(), which measures from the printable area's corner rather than the paper's.
    void usePaper(double widthInches, double heightInches, double marginInches)
    {
        m_margin = marginInches;
        kvtest::TestPlatform().pdfPage = PdfPageSetup{
            QPageLayout(QPageSize(QSizeF(widthInches, heightInches), QPageSize::Inch),
                        QPageLayout::Portrait,
                        QMarginsF(marginInches, marginInches, marginInches, marginInches),
                        QPageLayout::Inch),
            static_cast<int>(Dpi)};
    }

    // Prints the ticket and returns the PDF file it became.
    QString print(const TicketPrintout& ticket)
    {
        // Keeps the global Settings in step with the record handed to PrintTicket.
        Settings = m_settings;
        // The new PDF is found by comparing folder listings taken before and after printing.
        // Exactly one new Ticket-*.pdf is expected, and an empty path is returned if none
        // appeared.
        const QStringList before = pdfFiles();
        PrintTicket(ticket, m_settings, QStringLiteral("%0.0f"),
                    m_start.path() + QStringLiteral("/"));
        const QStringList after = pdfFiles();
        EXPECT_EQ(after.size(), before.size() + 1);
        for (const QString& file : after) {
            if (!before.contains(file)) {
                return QDir(m_pdfDir.path()).absoluteFilePath(file);
            }
        }
        return {};
    }

    QStringList pdfFiles() const
    {
        return QDir(m_pdfDir.path()).entryList({QStringLiteral("Ticket-*.pdf")}, QDir::Files);
    }

    // Converts a PDF coordinate in points to printer pixels measured from the margin. For example,
    // 72 points with a 0.25 inch margin gives 600 - 150 = 450.
    double px(double points) const { return points * Dpi / 72.0 - m_margin * Dpi; }

    // Where column 0 starts and how wide a character is, measured on the page
    // from two words of one line that start at columns 0 and columnsApart.
    struct Pitch
    {
        // These defaults are returned when a word is missing, so lines() never divides by zero
        // after the failure is recorded.
        double origin = 0;
        double width = 1;
    };
    // Only the first occurrence of each word is used. For "DIRECT MEASUREMENT", "DIRECT" plus its
    // blank makes 7 columns. Left edges at 100 and 450 pixels would give an origin of 100 and a
    // width of 50.
    Pitch pitchOf(const kvtest::PdfWords& words, const QString& first, const QString& second,
                  int columnsApart) const
    {
        const std::vector<kvtest::PdfWord> a = words.find(first);
        const std::vector<kvtest::PdfWord> b = words.find(second);
        if (a.empty() || b.empty()) {
            ADD_FAILURE() << "no " << first.toStdString() << " / " << second.toStdString();
            return {};
        }
        const double origin = px(a.front().xMin);
        return {origin, (px(b.front().xMin) - origin) / columnsApart};
    }

    // Words are grouped by page and by their top edge rounded to whole printer pixels. The
    // std::map then yields rows top to bottom, page by page. Words beginning "Page:" belong to
    // page headers and are left out. Each row's words are placed left to right at the column their
    // x gives. A word at origin + 46 * 50 lands at column 46, after 46 blanks.
    std::vector<PrintedLine> lines(const kvtest::PdfWords& words, Pitch pitch) const
    {
        std::map<std::pair<int, long>, std::vector<kvtest::PdfWord>> rows;
        for (const kvtest::PdfWord& word : words.words) {
            if (word.text.startsWith(QLatin1String("Page:"))) {
                continue;
            }
            rows[{word.page, std::lround(px(word.yMin))}].push_back(word);
        }
        std::vector<PrintedLine> result;
        for (auto& [key, row] : rows) {
            std::sort(row.begin(), row.end(),
                      [](const auto& a, const auto& b) { return a.xMin < b.xMin; });
            QString text;
            for (const kvtest::PdfWord& word : row) {
                const long column = std::lround((px(word.xMin) - pitch.origin) / pitch.width);
                // leftJustified pads but does not truncate. A word whose column falls inside
                // earlier text is therefore appended directly after it.
                text = text.leftJustified(column, QLatin1Char(' ')) + word.text;
            }
            result.push_back({key.first, static_cast<double>(key.second), text});
        }
        return result;
    }

    static QStringList texts(const std::vector<PrintedLine>& printed)
    {
        QStringList result;
        for (const PrintedLine& line : printed) {
            result << line.text;
        }
        return result;
    }

    // Writes a logo of 1 x 0.5 inches at 600 dpi.
    void writeLogo() const
    {
        QImage logo(600, 300, QImage::Format_RGB32);
        logo.fill(QColor(0, 100, 0));
        QPainter painter(&logo);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Arial"), 60, QFont::Bold));
        painter.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("KQ"));
        painter.end();
        ASSERT_TRUE(logo.save(m_start.filePath(QStringLiteral("logo.bmp")), "BMP"));
    }

    // Renders the first page to <screenshot folder>/<name>.png and returns the picture.
    static QImage render(const QString& pdf, const QString& name, int dpi)
    {
        // Pictures go to KELVAMORAN_SCREENSHOT_DIR when it is set, otherwise to a "screenshots"
        // folder under the working directory.
        QString folder = qEnvironmentVariable("KELVAMORAN_SCREENSHOT_DIR");
        if (folder.isEmpty()) {
            folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots"));
        }
        QDir().mkpath(folder);
        const QString base = QDir(folder).absoluteFilePath(name);
        // "-f 1 -l 1 -singlefile" renders only the first page, to exactly base + ".png" with no
        // page suffix. Rendering again under the same name overwrites that file.
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                 QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, base});
        QImage image(base + QStringLiteral(".png"));
        EXPECT_FALSE(image.isNull()) << base.toStdString();
        return image;
    }

    // The page number of every picture in the file.
    static std::vector<int> imagePages(const QString& pdf)
    {
        std::vector<int> pages;
        // If pdfimages fails, runTool returns an empty string, and no rows give an empty list of
        // pages.
        const QStringList rows =
            runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Two heading rows, then "page num type ..." per picture.
        for (qsizetype n = 2; n < rows.size(); ++n) {
            pages.push_back(rows.at(n).simplified().section(QLatin1Char(' '), 0, 0).toInt());
        }
        return pages;
    }

    QTemporaryDir m_pdfDir;
    QTemporaryDir m_start;
    QString m_savedPdfDir;
    double m_margin = 0.25;
    SettingsRecord m_settings;
};

} // namespace

TEST_F(PrintedTickets, PageTicketWeightValuesShareTheFortySeventhColumn)
{
    writeLogo();
    TicketPrintout ticket = kvtest::SampleTicket();
    // The 100-character text is 44 'a', 44 'b' and 12 'c'. The expectations below show only the
    // first 88 printed, over two lines.
    ticket.customShown[2] = true;
    ticket.customLabel[2] = QStringLiteral("Remarks");
    ticket.customText[2] = QString(44, QLatin1Char('a')) + QString(44, QLatin1Char('b')) +
                           QString(12, QLatin1Char('c'));
    const QString pdf = print(ticket);
    const kvtest::PdfWords words = kvtest::ReadPdfWords(pdf);
    ASSERT_EQ(words.pages, 1);
    // "DIRECT" starts column 0 and "MEASUREMENT" column 7.
    const Pitch pitch = pitchOf(words, "DIRECT", "MEASUREMENT", 7);
    // Courier New is 0.6 of its size wide: about 50 printer pixels at 10 points.
    EXPECT_NEAR(pitch.width, 50, 1);
    const QStringList printed = texts(lines(words, pitch));

    // 46 characters precede each value.
    for (const char* value : {"32000", "14200", "17800"}) {
        const std::vector<kvtest::PdfWord> found = words.find(QString::fromLatin1(value));
        ASSERT_EQ(found.size(), 1u) << value;
        // Each value starts at column 46: 46 * 50 = 2300 pixels past the origin, within 3 pixels.
        EXPECT_NEAR(px(found.front().xMin), pitch.origin + 46 * pitch.width, 3.0) << value;
    }
    // Each label ends one column before the value: 31 + 15, 31 + 15 and 34 + 12 all make 46. The
    // layout test's trailing blanks are absent here because lines are rebuilt from words.
    const QStringList expectedWeights = {Blanks(31) + "   GROSS MASS: 32000 Kg",
                                         Blanks(31) + "    TARE MASS: 14200 Kg",
                                         Blanks(34) + " NETT MASS: 17800 Kg"};
    EXPECT_EQ(printed.filter(QStringLiteral(" MASS: ")), expectedWeights);
    // Beside the logo the owner's lines move right.
    EXPECT_TRUE(printed.contains(Blanks(32) + "REGISTERED PUBLIC WEIGHBRIDGE NO: WB-7"));
    EXPECT_TRUE(printed.contains(Blanks(37) + "Remarks: " + QString(44, QLatin1Char('a'))));
    EXPECT_TRUE(printed.contains(Blanks(36) + QString(44, QLatin1Char('b'))));
    // The 12 'c' characters past the second line are not printed at all.
    EXPECT_TRUE(printed.filter(QStringLiteral("ccc")).isEmpty());
    EXPECT_TRUE(printed.contains(Blanks(40) + "GROSS ONLY"));
    EXPECT_TRUE(printed.contains(Blanks(43) + "PRICE:  $  50.00"));

    // The logo sits 20 points from the left and 50 from the top of the
    // printable area, an inch wide: read back at 72 dpi, one pixel a point.
    EXPECT_EQ(imagePages(pdf), std::vector<int>{1});
    const QImage page = render(pdf, QStringLiteral("printed_page_ticket"), 72);
    // At 72 dpi one rendered pixel is one point, so the 0.25 inch margin is 18 pixels. This puts
    // the logo's corner at 38, 68.
    const int left = static_cast<int>(m_margin * 72) + 20;
    const int top = static_cast<int>(m_margin * 72) + 50;
    // Allows 3 levels per channel for rendering and compression differences.
    const auto near = [&page](int x, int y, QColor expected) {
        const QColor found = page.pixelColor(x, y);
        return std::abs(found.red() - expected.red()) <= 3 &&
               std::abs(found.green() - expected.green()) <= 3 &&
               std::abs(found.blue() - expected.blue()) <= 3;
    };
    // The logo is 72 x 36 pixels at this resolution. The first two samples lie inside its corners,
    // and the last two lie just outside its top-left and bottom-right edges.
    EXPECT_TRUE(near(left + 3, top + 3, QColor(0, 100, 0)));
    EXPECT_TRUE(near(left + 68, top + 33, QColor(0, 100, 0)));
    EXPECT_TRUE(near(left - 3, top - 3, Qt::white));
    EXPECT_TRUE(near(left + 76, top + 40, Qt::white));
    // This overwrites the 72 dpi picture with a larger one for the screenshot folder. The image
    // already loaded above is not affected.
    render(pdf, QStringLiteral("printed_page_ticket"), 100);
}

TEST_F(PrintedTickets, TwoPerPageHasTheLogoOnTheFirstCopyOnly)
{
    writeLogo();
    // Type 2 prints the ticket twice on one page, so each check below expects two copies.
    m_settings.TicketType = 2;
    TicketPrintout ticket = kvtest::SampleTicket();
    ticket.WeighType = QStringLiteral("TARE ONLY");
    ticket.FIRSTWGT = QStringLiteral("0");
    ticket.SECONDWGT = QStringLiteral("12500");
    const QString pdf = print(ticket);
    const kvtest::PdfWords words = kvtest::ReadPdfWords(pdf);
    EXPECT_EQ(words.find(QStringLiteral("MEASUREMENT")).size(), 2u);
    // "Ticket" and its blank make 7 columns.
    const QStringList printed = texts(lines(words, pitchOf(words, "Ticket", "No:", 7)));
    EXPECT_EQ(printed.filter(QStringLiteral(" MASS: ")),
              QStringList({Blanks(31) + "    TARE MASS: 12500 Kg",
                           Blanks(31) + "    TARE MASS: 12500 Kg"}));
    EXPECT_EQ(printed.count(Blanks(41) + "TARE ONLY"), 2);
    // The logo is written, yet the file holds one picture on page 1: only the first copy draws it.
    EXPECT_EQ(imagePages(pdf), std::vector<int>{1});
}

TEST_F(PrintedTickets, DocketPriceAmountsEndOnOneColumn)
{
    // An 80 mm roll; the horizontal scale moves the price column to suit it.
    usePaper(80 / 25.4, 200 / 25.4, 0.1);
    m_settings.TicketType = 0;
    m_settings.PrinterFontsize = 8;
    m_settings.PrinterHorizontalScale = 3.0;
    m_settings.FooterMessage[1] = QStringLiteral("Kelvamoran Quarry");
    m_settings.FooterMessage[2] = QStringLiteral("Thank you, drive safely");
    const QString pdf = print(kvtest::SampleTicket());
    const kvtest::PdfWords words = kvtest::ReadPdfWords(pdf);
    ASSERT_EQ(words.pages, 1);

    // 9 * 3 = 27 units of 8 * PageWidth / 700 pixels.
    const double columnEnd = 27 * 8.0 * PageWidth / 700.0;
    std::vector<double> tops;
    for (const char* amount : {"50.00", "05.00", "55.00"}) {
        const std::vector<kvtest::PdfWord> found = words.find(QString::fromLatin1(amount));
        ASSERT_EQ(found.size(), 1u) << amount;
        // The amounts' right edges (xMax) are compared, not their starts, because each amount ends
        // on the one column.
        EXPECT_NEAR(px(found.front().xMax), columnEnd, 3.0) << amount;
        tops.push_back(px(found.front().yMin));
    }
    const QStringList labels = {"PRICE:", "GST:", "TOTAL:"};
    for (qsizetype n = 0; n < labels.size(); ++n) {
        const std::vector<kvtest::PdfWord> found = words.find(labels.at(n));
        ASSERT_EQ(found.size(), 1u);
        // Labels start at the printable edge and share their amount's top, within 3 pixels.
        EXPECT_NEAR(px(found.front().xMin), 0, 3.0);
        EXPECT_NEAR(px(found.front().yMin), tops.at(n), 3.0);
    }
    // "Drivers" and its blank make 8 columns.
    const QStringList printed = texts(lines(words, pitchOf(words, "Drivers", "Signature", 8)));
    EXPECT_EQ(printed.filter(QStringLiteral(" MASS: ")),
              QStringList({"   GROSS MASS: 32000 Kg", "    TARE MASS: 14200 Kg",
                           "    NETT MASS: 17800 Kg"}));
    // No logo.bmp was written for this test, and the file holds no pictures.
    EXPECT_EQ(imagePages(pdf), std::vector<int>{});
    render(pdf, QStringLiteral("printed_docket"), 150);
}
