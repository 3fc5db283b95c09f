#include "output_engine.h"

#include "config/settings.h"
#include "core/rounding.h"
#include "platform.h"

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdlib>

namespace kv {

namespace {

const QString PageFace = QStringLiteral("Arial");
constexpr int FirstLineY = 50;
constexpr int BottomMargin = 100;
constexpr int PageNumberInset = 500;
constexpr int ScreenColumnUnit = 11;
constexpr int CopyrightSize = 8;

// The destination of the job in progress; at most one is set.
struct Job
{
    std::unique_ptr<PageCanvas> canvas;
    std::unique_ptr<ReportScreen> screen;
    // Pixels per screen line; replaced at each screen job's start from the screen font.
    int screenAdvance = 16;
};

Job& currentJob()
{
    static Job job;
    return job;
}

// The printer's font and orientation live as long as the program, like the
// printer object they stand for.
PrintFont& printerFont()
{
    static PrintFont font;
    return font;
}

PageOrientation& printerOrientation()
{
    static PageOrientation orientation = PageOrientation::Portrait;
    return orientation;
}

// A size below 1 point cannot be printed and would run the lines upwards.
int printFontSize()
{
    return Settings.PrinterFontsize > 0 ? Settings.PrinterFontsize : 12;
}

// Line height in printer pixels: 12 points at 600 pixels per inch gives 7200 / 66 = 109.09,
// rounded to 109.
int paperAdvance(const PageCanvas& canvas, int size)
{
    return RoundHalfEven(size * canvas.pixelsPerInch() / 66.0);
}

// The options a caller sets for one job only.
void resetJobOptions()
{
    SuppressPageNumbers = false;
    OutputJobKind = QStringLiteral("Report");
    PrintFont& font = printerFont();
    font.bold = false;
    font.italic = false;
    font.underline = false;
}

// Page break and page header before a line or a row.
void startPrintedRow(PageCanvas& canvas)
{
    // A row whose y lies past PageHeight - 100 starts a new page; since OutputBegin also sets
    // OutputY to FirstLineY, the first row of a job gets its header here too.
    if (OutputY > PageHeight - BottomMargin) {
        canvas.newPage();
        OutputY = FirstLineY;
    }
    if (OutputY == FirstLineY) {
        OutputPageHeader();
    }
}

void writeCopyright(PageCanvas& canvas)
{
    PrintFont font;
    font.face = PageFace;
    font.size = CopyrightSize;
    // At 600 pixels per inch: 8 * 600 * 1.25 / 72 = 83.3, so the notice starts 83 pixels above the
    // page foot.
    const int lineHeight = RoundHalfEven(CopyrightSize * canvas.pixelsPerInch() * 1.25 / 72.0);
    const int top = std::max(0, PageHeight - lineHeight);
    // Never over the last line: when the text reaches the foot, the notice
    // gets a page of its own.
    if (OutputY > top) {
        canvas.newPage();
    }
    canvas.setFont(font);
    canvas.drawText(0, top, CopyrightNotice());
}

void finishPrinterJob(bool withCopyright)
{
    // Taking the canvas out first leaves the job empty, so later output calls draw nothing; the
    // canvas is destroyed when this function returns, after endDocument.
    std::unique_ptr<PageCanvas> canvas = std::move(currentJob().canvas);
    if (!canvas) {
        return;
    }
    resetJobOptions();
    if (withCopyright) {
        writeCopyright(*canvas);
    }
    canvas->endDocument();
}

} // namespace

bool OutputBegin(const QString& orientation)
{
    Job& job = currentJob();
    // A job left unfinished ends here, before the devices of the new one open.
    job.canvas.reset();
    job.screen.reset();

    // The printer takes precedence when both flags are set; with neither, no destination opens and
    // later lines are dropped.
    if (OutputToPrinter) {
        OutputToScreen = false;
        if (orientation == QLatin1String("P")) {
            printerOrientation() = PageOrientation::Portrait;
        } else if (orientation == QLatin1String("L")) {
            printerOrientation() = PageOrientation::Landscape;
        }
        std::unique_ptr<PageCanvas> canvas =
            CurrentPlatform().openPrinter(PrinterIndex, OutputJobKind);
        canvas->setOrientation(printerOrientation());
        OutputY = FirstLineY;
        PrintFont& font = printerFont();
        font.face = PageFace;
        PageHeight = canvas->pageHeight();
        PageWidth = canvas->pageWidth();
        // Face and size are reset for each job, but bold, italic and underline set before
        // OutputBegin carry into it.
        font.size = printFontSize();
        PageNumber = 0;
        canvas->setFont(font);
        canvas->beginDocument();
        job.canvas = std::move(canvas);
    } else if (OutputToScreen) {
        job.screen = CurrentPlatform().openScreen();
        // At 96 pixels per inch: 96 / 61 * 10 = 15.7, rounded to 16 pixels per line.
        job.screenAdvance = RoundHalfEven(job.screen->fontPixelsPerInch() / 61.0 * 10);
        OutputY = 0;
    }
    return true;
}

void OutputLine(const QString& text)
{
    Job& job = currentJob();
    if (job.screen) {
        job.screen->DisplayInfo(0, OutputY, Qt::black, text, QStringLiteral("L"));
        OutputY += job.screenAdvance;
    } else if (job.canvas) {
        PageCanvas& canvas = *job.canvas;
        startPrintedRow(canvas);
        canvas.drawText(0, OutputY, text);
        OutputY += paperAdvance(canvas, printerFont().size);
    }
}

void OutputColumns(std::span<const QString> texts, std::span<const int> positions, int count)
{
    // Draws no more columns than count (clamped to 0..50), texts or positions hold; count 8 with
    // ten texts and eight positions draws eight.
    const std::size_t columns =
        std::min({static_cast<std::size_t>(std::clamp(count, 0, MaxColumns)), texts.size(),
                  positions.size()});
    Job& job = currentJob();
    if (job.screen) {
        for (std::size_t k = 0; k < columns; ++k) {
            const int p = positions[k];
            if (!texts[k].isEmpty()) {
                // On screen a position is |p| * 11 pixels, left-aligned for p >= 0 and
                // right-aligned for p < 0.
                job.screen->DisplayInfo(std::abs(p) * ScreenColumnUnit, OutputY, Qt::black,
                                        texts[k],
                                        p >= 0 ? QStringLiteral("L") : QStringLiteral("R"));
            }
        }
        OutputY += job.screenAdvance;
    } else if (job.canvas) {
        PageCanvas& canvas = *job.canvas;
        startPrintedRow(canvas);
        // One column unit in printer pixels: at size 12 and PageWidth 4800 it is 82.3, so p = 9
        // starts at 741 and p = -7 ends at 576.
        const double unit = printerFont().size * PageWidth / 700.0;
        for (std::size_t k = 0; k < columns; ++k) {
            const QString& text = texts[k];
            if (text.isEmpty()) {
                continue;
            }
            const int p = positions[k];
            const int x = p >= 0 ? RoundHalfEven(unit * p)
                                 : RoundHalfEven(unit * -p - canvas.textWidth(text));
            canvas.drawText(x, OutputY, text);
        }
        OutputY += paperAdvance(canvas, printerFont().size);
    }
}

void OutputStyledLine(const QString& fontName, int fontSize, const QString& styleCode)
{
    PrintFont& font = printerFont();
    // Sizes below 1 point keep the size, like 0.
    if (fontSize > 0) {
        font.size = fontSize;
    }
    if (!fontName.isEmpty()) {
        font.face = fontName;
    }
    ApplyStyleCode(font, styleCode);
    // Without an open printer job the change waits in the font; OutputBegin then replaces face and
    // size but keeps the style.
    if (PageCanvas* canvas = currentJob().canvas.get()) {
        canvas->setFont(font);
    }
}

void OutputPageHeader()
{
    PageCanvas* canvas = currentJob().canvas.get();
    if (canvas == nullptr) {
        return;
    }
    // PageNumber counts headers, so the first page is 1; the number sits at PageWidth - 500 on the
    // first line, and text starts one line below it.
    ++PageNumber;
    OutputY = FirstLineY;
    PrintFont& font = printerFont();
    const PrintFont remembered = font;
    font = PrintFont{PageFace, printFontSize()};
    canvas->setFont(font);
    if (!SuppressPageNumbers) {
        canvas->drawText(PageWidth - PageNumberInset, FirstLineY,
                         QStringLiteral("Page:") + QString::number(PageNumber));
    }
    OutputY += paperAdvance(*canvas, font.size);
    // Face and size come back; the style stays normal.
    font.size = remembered.size;
    font.face = remembered.face;
    canvas->setFont(font);
}

void OutputEnd()
{
    Job& job = currentJob();
    if (job.canvas) {
        finishPrinterJob(true);
    } else if (job.screen) {
        // The job is cleared before the modal wait, so the engine holds no screen while the window
        // is open.
        const std::unique_ptr<ReportScreen> screen = std::move(job.screen);
        resetJobOptions();
        screen->showModal();
    }
}

void OutputAbandon()
{
    Job& job = currentJob();
    job.canvas.reset();
    job.screen.reset();
    resetJobOptions();
}

void ResetOutputEngine()
{
    OutputAbandon();
    OutputToPrinter = false;
    OutputToScreen = false;
    OutputY = 0;
    PageHeight = 0;
    PageWidth = 0;
    PageNumber = 0;
    ColumnTexts = {};
    ColumnPositions = {};
    // -1 selects the default printer.
    PrinterIndex = -1;
    printerFont() = PrintFont{};
    printerOrientation() = PageOrientation::Portrait;
}

void EndPrintDocument()
{
    finishPrinterJob(false);
}

void OutputPicture(int x, int y, const QImage& image)
{
    if (PageCanvas* canvas = currentJob().canvas.get()) {
        canvas->drawImage(x, y, image);
    }
}

int OutputPixelsPerInch()
{
    const PageCanvas* canvas = currentJob().canvas.get();
    // 0 when no printer job is open, including during a screen job.
    return canvas ? canvas->pixelsPerInch() : 0;
}

PrintFont CurrentPrinterFont()
{
    return printerFont();
}

QString CopyrightNotice()
{
    // Short enough for an 80 mm docket.
    return QStringLiteral("Copyright \u00A9 Kelvamoran Software");
}

} // namespace kv
