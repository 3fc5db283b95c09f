// The report window as an operator uses it: choosing a report, typing dates,
// running it on the screen or the printer, saving it as CSV and PDF files.
#include "config/settings.h"
#include "core/errors.h"
#include "core/timing.h"
#include "db/database.h"
#include "report_site.h"
#include "reports/output_engine.h"
#include "reports/printer_canvas.h"
#include "reports/report_builders.h"
#include "reports/report_form.h"
#include "reports/report_output.h"
#include "reports/report_window.h"
#include "support/db_fixture.h"
#include "support/modal_watch.h"
#include "support/pdf_text.h"
#include "support/recording_devices.h"
#include "support/screenshots.h"
#include "support/scripted_platform.h"
#include "support/window_input.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

using namespace kv;
using namespace kvtest;

namespace {

// Finds a child widget by object name; a missing one records a failure and comes back as null.
template <typename Widget> Widget* child(QWidget& window, const char* name)
{
    auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// The same lines as the document holds them.
QStringList documentTexts(const ReportDocument& document)
{
    QStringList lines;
    for (const ReportRow& row : document.rows) {
        // Plain lines give their text; column rows drop their empty texts and join the rest with "
        // | ", e.g. {"Gravel", "", "9000"} gives "Gravel | 9000".
        if (row.kind == ReportRow::Kind::Line) {
            lines << row.text;
            continue;
        }
        QStringList texts = row.texts;
        texts.removeAll(QString());
        lines << texts.join(QStringLiteral(" | "));
    }
    return lines;
}

// Types the date's digits from the first section; each full section moves on to the next.
void typeDate(QDateEdit& box, const QString& digits)
{
    box.setFocus(Qt::TabFocusReason); // arriving by Tab selects the first section
    // E.g. "01122026" gives 01, 12 and 2026 to the day, month and year sections in turn.
    QTest::keyClicks(&box, digits);
    // Tab leaves the box so it finishes the edit before the next control is used.
    QTest::keyClick(&box, Qt::Key_Tab);
}

void pick(QComboBox& combo, const QString& text)
{
    kvtest::PickByTyping(combo, text);
}

void press(QPushButton& button)
{
    // Space on the focused button presses it as a keyboard user would.
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
}

class ReportWindow : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        UseSiteSettings();
        FillSmallSite(db());
        // The scripted platform's clock is set to 31 December 2026 at 17:00, the day the date
        // boxes start on.
        m_presenter->now = QDateTime(QDate(2026, 12, 31), QTime(17, 0));
        ASSERT_TRUE(m_files.isValid());
    }

    static void show(QWidget& window)
    {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Sets the dates of December by typing them.
    void december(TfmReport& window)
    {
        typeDate(*child<QDateEdit>(window, "ebFromDate"), QStringLiteral("01122026"));
        typeDate(*child<QDateEdit>(window, "ebToDate"), QStringLiteral("31122026"));
    }

    // The scripted platform the tests share: it answers file and yes/no questions from queues and
    // records the messages and questions shown.
    ScriptedPlatform* const m_presenter = &TestPlatform();
    QTemporaryDir m_files;
};

} // namespace

TEST_F(ReportWindow, ControlsAndTheReportTypeRules)
{
    TfmReport window(db());
    show(window);
    EXPECT_EQ(window.windowTitle(), "Reports");
    // Controls are found by object name, so renaming one breaks these tests.
    auto* type = child<QComboBox>(window, "cbreportType");
    QStringList types;
    for (int i = 0; i < type->count(); ++i) {
        types << type->itemText(i);
    }
    EXPECT_EQ(types, (QStringList{"Product Report", "Client Report", "Truck Report", "Item Report",
                                  "Crossings"}));
    EXPECT_EQ(type->currentText(), "Product Report");
    EXPECT_EQ(child<QDateEdit>(window, "ebFromDate")->date(), QDate(2026, 12, 31));
    EXPECT_EQ(child<QDateEdit>(window, "ebToDate")->date(), QDate(2026, 12, 31));
    EXPECT_TRUE(child<QCheckBox>(window, "ckDetailedReport")->isChecked());
    EXPECT_EQ(child<QCheckBox>(window, "ckDetailedReport")->text(), "Detailed Report");
    EXPECT_TRUE(child<QRadioButton>(window, "rbScreen")->isChecked());
    EXPECT_EQ(child<QPushButton>(window, "xpButton1")->text(), "Print Report");
    auto* selection = child<QComboBox>(window, "cbReportSelection");
    auto* product = child<QComboBox>(window, "cbProduct");
    auto* label = child<QLabel>(window, "laReportType");
    auto* productLabel = child<QLabel>(window, "laProduct");
    const auto shown = [&] {
        return std::vector<bool>{label->isVisible(), selection->isVisible(),
                                 productLabel->isVisible(), product->isVisible()};
    };
    // With the product report chosen at start, the client selector, the product list and their
    // labels are all hidden.
    EXPECT_EQ(shown(), std::vector<bool>(4, false));

    const auto items = [](const QComboBox& combo) {
        QStringList texts;
        for (int i = 0; i < combo.count(); ++i) {
            texts << combo.itemText(i);
        }
        return texts;
    };
    for (int round = 0; round < 2; ++round) { // twice: each client still listed once
        pick(*type, QStringLiteral("Client Report"));
        EXPECT_EQ(shown(), std::vector<bool>(4, true));
        EXPECT_EQ(label->text(), "Select Client");
        EXPECT_EQ(productLabel->text(), "Product");
        EXPECT_EQ(items(*selection), (QStringList{"Acme Haulage", "Bell Civil"}));
        // The product list offers All first and selects it, then the products.
        EXPECT_EQ(items(*product), (QStringList{"All", "Gravel", "Mulch", "Sand", "Topsoil"}));
        EXPECT_EQ(product->currentText(), "All");
        pick(*type, QStringLiteral("Truck Report"));
        // The truck report shows the same four controls.
        EXPECT_EQ(shown(), std::vector<bool>(4, true));
    }
    saveScreenshot(window, QStringLiteral("report_window_client"));
    pick(*type, QStringLiteral("Product Report"));
    EXPECT_EQ(shown(), std::vector<bool>(4, false));
    pick(*type, QStringLiteral("Item Report"));
    EXPECT_EQ(shown(), std::vector<bool>(4, false));
    // Only the crossings report asks whether to list the unweighed ones alone.
    auto* unweighed = child<QCheckBox>(window, "ckUnweighedOnly");
    EXPECT_FALSE(unweighed->isVisible());
    pick(*type, QStringLiteral("Crossings"));
    EXPECT_TRUE(unweighed->isVisible());
    EXPECT_EQ(shown(), std::vector<bool>(4, false));
    unweighed->setChecked(true);
    // The request follows the check box while the crossings report is chosen, and choosing another
    // report turns unweighedOnly off again.
    EXPECT_TRUE(window.request().unweighedOnly);
    pick(*type, QStringLiteral("Truck Report"));
    EXPECT_FALSE(unweighed->isVisible());
    EXPECT_FALSE(window.request().unweighedOnly);
}

TEST_F(ReportWindow, ClientReportOnTheScreenSavedAsCsvAndPdf)
{
    TfmReport window(db());
    show(window);
    december(window);
    pick(*child<QComboBox>(window, "cbreportType"), QStringLiteral("Client Report"));
    pick(*child<QComboBox>(window, "cbReportSelection"), QStringLiteral("Acme Haulage"));
    // The typed dates reach the request, which then builds the expected document in this process.
    const ReportRequest request = window.request();
    EXPECT_EQ(request.from, QDate(2026, 12, 1));
    EXPECT_EQ(request.to, QDate(2026, 12, 31));
    const ReportDocument expected = *ClientReport(db(), request);

    const QString csvPath = m_files.filePath(QStringLiteral("acme.csv"));
    const QString pdfPath = m_files.filePath(QStringLiteral("acme.pdf"));
    {
        QFile existing(pdfPath);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
    }
    bool checked = false;
    // The callback runs while the on-screen report is open: it compares the lines with the
    // document, then saves through the form's buttons before closing it.
    kvtest::OnNextModalOf<TfmReportForm>([&](TfmReportForm& form) {
        checked = true;
        EXPECT_EQ(kvtest::ScreenLines(form), documentTexts(expected));
        EXPECT_EQ(kvtest::ScreenLines(form).first(),
                  "CLIENT REPORT    From 1/12/26  To 31/12/26    Client: Acme Haulage");
        saveScreenshot(form, QStringLiteral("report_on_screen_client"));

        // Each queued path answers the next file dialog, and each queued answer the next yes/no
        // question.
        m_presenter->queueFile(csvPath);
        QTest::mouseClick(child<QPushButton>(form, "btSaveCsv"), Qt::LeftButton);
        // An existing file is kept when the operator says No, replaced on Yes.
        m_presenter->queueFile(pdfPath);
        m_presenter->queueAnswer(false);
        // Answering No keeps the old PDF, as the read-back "keep me" shows; the Yes below replaces
        // it.
        QTest::mouseClick(child<QPushButton>(form, "btSavePdf"), Qt::LeftButton);
        QFile kept(pdfPath);
        EXPECT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "keep me");
        m_presenter->queueFile(pdfPath);
        m_presenter->queueAnswer(true);
        QTest::mouseClick(child<QPushButton>(form, "btSavePdf"), Qt::LeftButton);
        form.close();
    });
    press(*child<QPushButton>(window, "xpButton1"));
    EXPECT_TRUE(checked);

    // Each save asks for a file in the documents folder, the replacing left to the program.
    const auto& choices = m_presenter->fileChoices();
    // Three file dialogs: one for the CSV and two for the PDF.
    ASSERT_EQ(choices.size(), 3u);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        EXPECT_TRUE(choices[i].save);
        EXPECT_EQ(choices[i].question.caption, QStringLiteral("Save Report"));
        EXPECT_EQ(choices[i].question.folder, documents);
        // The dialog is told not to ask about replacing, since the program asks its own question.
        EXPECT_FALSE(choices[i].question.askBeforeReplacing);
        // The proposed name joins the report kind and both dates written yyyyMMdd.
        EXPECT_EQ(choices[i].question.proposedName,
                  i == 0 ? QStringLiteral("client-report-20261201-20261231.csv")
                         : QStringLiteral("client-report-20261201-20261231.pdf"));
        EXPECT_EQ(choices[i].question.filter, i == 0 ? QStringLiteral("CSV files (*.csv)")
                                                     : QStringLiteral("PDF files (*.pdf)"));
    }
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), ReportCsv(expected));
    const PdfWords words = ReadPdfWords(pdfPath);
    // Topsoil appears once in a detail row and once in its total.
    EXPECT_EQ(words.find(QStringLiteral("Topsoil")).size(), 2u); // a detail row and a total
    const std::vector<PdfWord> page = words.find(QStringLiteral("Page:1"));
    // The title word and the page number appear once each; their heights compare the 10-point body
    // with the 12-point header, 10/12 ≈ 0.83, within 0.05.
    const std::vector<PdfWord> title = words.find(QStringLiteral("CLIENT"));
    ASSERT_EQ(page.size(), 1u);
    ASSERT_EQ(title.size(), 1u);
    // As on paper: the header at 12 points, the body at the configured 10.
    EXPECT_NEAR((title.front().yMax - title.front().yMin) / (page.front().yMax - page.front().yMin),
                10.0 / 12.0, 0.05);
    // Two questions, both about replacing the PDF, and no messages; the CSV file was new.
    EXPECT_EQ(m_presenter->textsOf("question").size(), 2);
    EXPECT_EQ(m_presenter->textsOf("message"), QStringList());
}

TEST_F(ReportWindow, WithoutAClientNothingIsOutput)
{
    // With no clients there is nothing to select for the client report.
    db().execute(QStringLiteral("DELETE FROM \"Clients\""));
    const RecordingDevices devices;
    TfmReport window(db());
    show(window);
    pick(*child<QComboBox>(window, "cbreportType"), QStringLiteral("Client Report"));
    press(*child<QPushButton>(window, "xpButton1"));
    // The window refuses with "Select a Client" and neither device gets a job.
    EXPECT_EQ(m_presenter->textsOf("message"), QStringList{"Select a Client"});
    EXPECT_TRUE(devices.screenJobs.empty());
    EXPECT_TRUE(devices.printJobs.empty());
}

TEST_F(ReportWindow, AReportStoppedByAnErrorTellsTheOperatorAndOutputsNothing)
{
    // A text price on ticket 000102 makes the truck report fail while it is built.
    db().execute(QStringLiteral(
        "UPDATE \"Tickets\" SET \"PRICETOPAY\" = 'abc' WHERE \"TICKETNO\" = '000102'"));
    const RecordingDevices devices;
    TfmReport window(db());
    show(window);
    december(window);
    pick(*child<QComboBox>(window, "cbreportType"), QStringLiteral("Truck Report"));
    press(*child<QPushButton>(window, "xpButton1"));
    // The operator sees the error with the ticket it came from, and neither screen nor printer
    // gets a job.
    EXPECT_EQ(m_presenter->textsOf("message"),
              QStringList{"The report was stopped:\n'abc' is not a valid floating point value "
                          "(value of ticket 000102)"});
    EXPECT_TRUE(devices.screenJobs.empty());
    EXPECT_TRUE(devices.printJobs.empty());
}

TEST_F(ReportWindow, PrintedGoodsReportKeepsTheConfiguredSizeForLaterJobs)
{
    const RecordingDevices devices;
    // No printer has this name; the job is still made and recorded with printer index -1.
    Settings.CurrentPrinterName = QStringLiteral("No Such Printer");
    TfmReport window(db());
    show(window);
    december(window);
    QTest::mouseClick(child<QRadioButton>(window, "rbPrinter"), Qt::LeftButton);
    press(*child<QPushButton>(window, "xpButton1"));

    ASSERT_EQ(devices.printJobs.size(), 1u);
    const PrintLog& report = devices.lastPrintJob();
    EXPECT_EQ(report.printerIndex, -1);
    EXPECT_TRUE(report.ended);
    const std::vector<DrawnText> page = report.find(QStringLiteral("Page:1"));
    ASSERT_EQ(page.size(), 1u);
    // Page headers are 12 points while the body stays at the configured 10.
    EXPECT_EQ(page.front().font.size, 12); // the report's page headers
    const std::vector<DrawnText> title =
        report.find(QStringLiteral("GOODS REPORT From 1/12/26  To 31/12/26"));
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title.front().font.size, 10); // the body keeps the size the job began with
    // The title sits one 12-point header line, 109 pixels, below the top at 50; the later job's
    // 10-point header takes 91.
    EXPECT_EQ(title.front().y, 50 + 109);   // one 12-point header line below 50
    // Every text of the document went to paper, in order.
    QStringList printed;
    for (const DrawnText& text : report.texts) {
        if (!text.text.isEmpty() && text.text != "Page:1" && text.text != CopyrightNotice()) {
            printed << text.text;
        }
    }
    // The document's lines are split back into single texts, as the printer draws each column on
    // its own.
    QStringList texts = documentTexts(ProductReport(db(), window.request()))
                            .join(QStringLiteral(" | "))
                            .split(QStringLiteral(" | "));
    texts.removeAll(QString());
    EXPECT_EQ(printed, texts);
    // The configured size is unchanged after the report's 12-point headers.
    EXPECT_EQ(Settings.PrinterFontsize, 10);

    // A later job, such as a ticket, prints at the configured size.
    OutputToPrinter = true;
    OutputBegin(QStringLiteral("P"));
    OutputLine(QStringLiteral("Ticket 000106"));
    OutputEnd();
    const PrintLog& later = devices.lastPrintJob();
    ASSERT_EQ(later.find(QStringLiteral("Page:1")).size(), 1u);
    EXPECT_EQ(later.find(QStringLiteral("Page:1")).front().font.size, 10);
    EXPECT_EQ(later.find(QStringLiteral("Ticket 000106")).front().font.size, 10);
    EXPECT_EQ(later.find(QStringLiteral("Ticket 000106")).front().y, 50 + 91);
}

namespace {

// A printer that fails on the fifth text it draws.
class FailingCanvas final : public PageCanvas
{
public:
    // Takes a counter that the destructor raises, so the test can see how often the canvas was
    // released.
    explicit FailingCanvas(int* ended) : m_ended(ended) {}
    ~FailingCanvas() override { ++*m_ended; }
    void setOrientation(PageOrientation) override {}
    // 4800 by 6600 pixels at 600 per inch make an 8 by 11 inch page, and every character is 40
    // pixels wide.
    int pageWidth() const override { return 4800; }
    int pageHeight() const override { return 6600; }
    int pixelsPerInch() const override { return 600; }
    void beginDocument() override {}
    void setFont(const PrintFont&) override {}
    int textWidth(const QString& text) const override { return static_cast<int>(text.size()) * 40; }
    void drawText(int, int, const QString&) override
    {
        // The fifth drawText throws, so the job fails after four texts are drawn.
        if (++m_drawn == 5) {
            throw Error(QStringLiteral("Printing to Office failed."));
        }
    }
    void drawImage(int, int, const QImage&) override {}
    void newPage() override {}
    void endDocument() override {}

private:
    int* m_ended;
    int m_drawn = 0;
};

} // namespace

TEST_F(ReportWindow, APrinterFailureEndsTheJobAndTheNextJobStartsClean)
{
    const RecordingDevices devices;
    int released = 0;
    // Every printer job now gets a FailingCanvas sharing the released counter.
    m_presenter->printerDevice = [&released](int, const QString&) -> std::unique_ptr<PageCanvas> {
        return std::make_unique<FailingCanvas>(&released);
    };
    TfmReport window(db());
    show(window);
    december(window);
    pick(*child<QComboBox>(window, "cbreportType"), QStringLiteral("Item Report"));
    QTest::mouseClick(child<QRadioButton>(window, "rbPrinter"), Qt::LeftButton);
    press(*child<QPushButton>(window, "xpButton1"));
    EXPECT_EQ(m_presenter->textsOf("message"),
              QStringList{"The report was stopped:\nPrinting to Office failed."});
    // The failing canvas was destroyed exactly once, and the setting is back at 10.
    EXPECT_EQ(released, 1);
    EXPECT_EQ(Settings.PrinterFontsize, 10);

    // The recording printer is back, and a new job neither sees the old one nor its size.
    const RecordingDevices fresh;
    OutputToPrinter = true;
    OutputBegin(QStringLiteral("P"));
    OutputLine(QStringLiteral("After"));
    OutputEnd();
    // The new job goes to the fresh recorder and prints at 10 points, so nothing of the failed job
    // remains.
    ASSERT_EQ(fresh.printJobs.size(), 1u);
    EXPECT_EQ(fresh.lastPrintJob().find(QStringLiteral("After")).front().font.size, 10);
}

TEST_F(ReportWindow, PdfHoldsTheLinesWhereThePrinterWouldPutThem)
{
    // 8.5 x 11.5 inch paper less quarter-inch margins: 4800 x 6600 printer pixels.
    m_presenter->pdfPage = PdfPageSetup{
        QPageLayout(QPageSize(QSizeF(8.5, 11.5), QPageSize::Inch), QPageLayout::Portrait,
                    QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch),
        600};
    ReportRequest request;
    request.kind = ReportKind::Goods;
    request.from = QDate(2026, 12, 1);
    request.to = QDate(2026, 12, 31);
    const ReportDocument document = ProductReport(db(), request);
    const QString path = m_files.filePath(QStringLiteral("goods.pdf"));
    // The page setup given to the scripted platform above is the page this save lays out on, as
    // the pixel checks below assume.
    SaveReportPdf(document, path);

    const PdfWords words = ReadPdfWords(path);
    ASSERT_EQ(words.pages, 1);
    // Words back into lines by their top, in printer pixels.
    std::map<int, std::vector<PdfWord>> lines;
    for (const PdfWord& word : words.words) {
        // Points become printer pixels by × 600 / 72, less the 150-pixel quarter-inch margin, and
        // tops are grouped in tens; e.g. a top at 90 points gives 750 − 150 = 600 and line key 60.
        lines[static_cast<int>(std::lround((word.yMin * 600 / 72 - 150) / 10))].push_back(word);
    }
    QStringList printed;
    for (auto& [top, line] : lines) {
        // The words of a line are put in left-to-right order before joining.
        std::sort(line.begin(), line.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
        QStringList texts;
        for (const PdfWord& word : line) {
            texts << word.text;
        }
        printed << texts.join(' ');
    }
    QStringList expected;
    for (const QString& line : documentTexts(document)) {
        if (!line.isEmpty()) {
            // Expected lines drop empty ones and replace the separators with spaces, simplified
            // because the PDF holds no runs of spaces.
            expected << line.split(QStringLiteral(" | ")).join(' ').simplified();
        }
    }
    ASSERT_GE(printed.size(), 2);
    // The page number header comes first, then the document's lines in order.
    EXPECT_EQ(printed.first(), "Page:1");
    EXPECT_EQ(printed.mid(1, expected.size()), expected);

    const auto x = [](double points) { return points * 600 / 72 - 150; };
    // One column unit of 10-point text is 10 × 4800 / 700 ≈ 68.57 pixels, so 9000 must end near
    // column 33 (≈ 2262.9) and Kg start near column 34 (≈ 2331.4), each within 3 pixels.
    const double unit = 10 * 4800 / 700.0; // the body's 10 points
    const std::vector<PdfWord> total = words.find(QStringLiteral("9000"));
    ASSERT_EQ(total.size(), 1u);
    EXPECT_NEAR(x(total.front().xMax), 33 * unit, 3);
    const std::vector<PdfWord> units = words.find(QStringLiteral("Kg"));
    ASSERT_EQ(units.size(), 1u);
    EXPECT_NEAR(x(units.front().xMin), 34 * unit, 3);
}
