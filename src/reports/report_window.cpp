/*
 * Builds the report dialog's controls, keeps the client, goods and site choices in step with the
 * chosen report, and runs that report when Print Report is pressed. cbreportTypeChange refills the
 * client and goods lists from the local database or, at a head office, from the chosen site;
 * request() and site() read the controls back. xpButton1Click sets the output destination globals,
 * builds the document through BuildReport or BuildSiteReport with reportProgress as the progress
 * callback, and hands it to WriteReport with save callbacks for CSV and PDF. The progress dialog
 * lives for one build only.
 */
#include "report_window.h"

#include "config/settings.h"
#include "core/errors.h"
#include "core/timing.h"
#include "output_engine.h"
#include "report_builders.h"
#include "report_choices.h"
#include "report_file_chooser.h"
#include "report_output.h"
#include "site_reports.h"
#include "ui/named_widget.h"
#include "ui/presenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

namespace kv {

TfmReport::TfmReport(Database& database, QWidget* parent) : QDialog(parent), m_database(database)
{
    setObjectName(QStringLiteral("fmReport"));
    setWindowTitle(QStringLiteral("Reports"));
    buildControls();
}

TfmReport::~TfmReport() = default;

void TfmReport::buildControls()
{
    m_cbreportType = Named(new QComboBox(this), "cbreportType");
    // Items are added in enum order, and request() turns the selected text back into a kind
    // through ReportKindFromName, so the item texts must stay exactly the kind names.
    for (const ReportKind kind : {ReportKind::Goods, ReportKind::Client, ReportKind::Truck,
                                  ReportKind::Item, ReportKind::Crossings}) {
        m_cbreportType->addItem(ReportKindName(kind));
    }
    m_cbreportType->setCurrentIndex(0);
    m_ebFromDate = DateBox(this, "ebFromDate");
    m_ebToDate = DateBox(this, "ebToDate");
    m_ckDetailedReport =
        Named(new QCheckBox(QStringLiteral("Detailed Report"), this), "ckDetailedReport");
    m_ckDetailedReport->setChecked(true);
    m_ckUnweighedOnly =
        Named(new QCheckBox(QStringLiteral("Unweighed Only"), this), "ckUnweighedOnly");
    // Shown only while the crossings report is chosen; cbreportTypeChange switches it.
    m_ckUnweighedOnly->hide();
    m_laReportType = Named(new QLabel(QStringLiteral("Select Client"), this), "laReportType");
    m_cbReportSelection = Named(new QComboBox(this), "cbReportSelection");
    m_laProduct = Named(new QLabel(QStringLiteral("Product"), this), "laProduct");
    m_cbProduct = Named(new QComboBox(this), "cbProduct");
    // The client and goods selectors stay hidden until the client report is chosen.
    for (QWidget* hidden : std::initializer_list<QWidget*>{m_laReportType, m_cbReportSelection,
                                                           m_laProduct, m_cbProduct}) {
        hidden->hide();
    }
    m_rbScreen = Named(new QRadioButton(QStringLiteral("Screen"), this), "rbScreen");
    m_rbPrinter = Named(new QRadioButton(QStringLiteral("Printer"), this), "rbPrinter");
    m_rbScreen->setChecked(true);
    m_xpButton1 = Named(new QPushButton(QStringLiteral("Print Report"), this), "xpButton1");
    m_xpButton1->setMinimumHeight(48);

    auto* from = new QLabel(QStringLiteral("From"), this);
    from->setBuddy(m_ebFromDate);
    auto* to = new QLabel(QStringLiteral("To"), this);
    to->setBuddy(m_ebToDate);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_cbreportType, 0, 0, 1, 4);
    grid->addWidget(from, 1, 0);
    grid->addWidget(m_ebFromDate, 1, 1);
    grid->addWidget(to, 1, 2);
    grid->addWidget(m_ebToDate, 1, 3);
    grid->addWidget(m_ckDetailedReport, 2, 0, 1, 2);
    grid->addWidget(m_ckUnweighedOnly, 2, 2, 1, 2);
    grid->addWidget(m_laReportType, 3, 0);
    grid->addWidget(m_cbReportSelection, 3, 1, 1, 3);
    grid->addWidget(m_laProduct, 4, 0);
    grid->addWidget(m_cbProduct, 4, 1, 1, 3);
    // At a head office the report covers one site or all of them.
    if (const QStringList sites = ReportSiteNames(m_database); !sites.isEmpty()) {
        // A non-empty list of site names marks a head office; elsewhere m_laSite and m_cbSite stay
        // nullptr, which site() tests.
        m_laSite = Named(new QLabel(QStringLiteral("Site"), this), "laSite");
        m_cbSite = Named(new QComboBox(this), "cbSite");
        // The first item carries AllSites as its data, every other item its own name.
        m_cbSite->addItem(QStringLiteral("All sites"), AllSites);
        for (const QString& site : sites) {
            m_cbSite->addItem(site, site);
        }
        m_laSite->setBuddy(m_cbSite);
        grid->addWidget(m_laSite, 8, 0);
        grid->addWidget(m_cbSite, 8, 1, 1, 3);
        // Changing site reruns cbreportTypeChange so the client and goods lists come from the
        // newly chosen site.
        connect(m_cbSite, &QComboBox::currentIndexChanged, this, &TfmReport::cbreportTypeChange);
    }
    auto* destination = new QHBoxLayout;
    destination->addWidget(m_rbScreen);
    destination->addWidget(m_rbPrinter);
    destination->addStretch();
    grid->addLayout(destination, 5, 0, 1, 4);
    grid->addWidget(m_xpButton1, 6, 0, 1, 4);
    grid->setRowStretch(7, 1);
    setMinimumWidth(420);

    connect(m_cbreportType, &QComboBox::currentIndexChanged, this, &TfmReport::cbreportTypeChange);
    connect(m_xpButton1, &QPushButton::clicked, this, &TfmReport::xpButton1Click);
}

void TfmReport::chooseCrossings(bool unweighedOnly, const QDate& day)
{
    // Setting the text fires currentIndexChanged when the kind changes, so cbreportTypeChange
    // shows the Unweighed Only box before it is ticked.
    m_cbreportType->setCurrentText(ReportKindName(ReportKind::Crossings));
    m_ckUnweighedOnly->setChecked(unweighedOnly);
    m_ebFromDate->setDate(day);
    m_ebToDate->setDate(day);
}

QString TfmReport::site() const
{
    // Empty when there is no site list; otherwise the data of the chosen item, AllSites for the
    // first one.
    return m_cbSite != nullptr ? m_cbSite->currentData().toString() : QString();
}

ReportRequest TfmReport::request() const
{
    ReportRequest request;
    // A text that names no kind falls back to the goods report.
    request.kind = ReportKindFromName(m_cbreportType->currentText()).value_or(ReportKind::Goods);
    request.from = m_ebFromDate->date();
    request.to = m_ebToDate->date();
    request.client = m_cbReportSelection->currentText();
    request.product = m_cbProduct->currentText();
    request.detailed = m_ckDetailedReport->isChecked();
    // The hidden box may still be ticked from an earlier crossings choice, so it counts only for
    // the crossings report.
    request.unweighedOnly = request.kind == ReportKind::Crossings && m_ckUnweighedOnly->isChecked();
    return request;
}

void TfmReport::cbreportTypeChange()
{
    const std::optional<ReportKind> kind = ReportKindFromName(m_cbreportType->currentText());
    m_ckUnweighedOnly->setVisible(kind == ReportKind::Crossings);
    if (kind == ReportKind::Client) {
        m_laReportType->setText(QStringLiteral("Select Client"));
        m_laReportType->show();
        m_cbReportSelection->show();
        // Both lists are cleared before refilling so a change of site or report does not pile up
        // names.
        m_cbReportSelection->clear();
        m_cbReportSelection->addItems(site().isEmpty() ? ReportClientNames(m_database)
                                                       : SiteClientNames(m_database, site()));
        m_laProduct->show();
        m_cbProduct->show();
        m_cbProduct->clear();
        // "All" goes first and stays selected, matching ReportRequest's default product, with the
        // product names after it.
        m_cbProduct->addItem(QStringLiteral("All"));
        m_cbProduct->setCurrentIndex(0);
        m_cbProduct->addItems(site().isEmpty() ? ReportProductNames(m_database)
                                               : SiteProductNames(m_database, site()));
    } else if (kind == ReportKind::Goods || kind == ReportKind::Crossings) {
        for (QWidget* selection : std::initializer_list<QWidget*>{
                 m_laReportType, m_cbReportSelection, m_laProduct, m_cbProduct}) {
            selection->hide();
        }
    }
}

bool TfmReport::reportProgress(int rowsRead)
{
    // The dialog is created on the first callback, so a report that never calls back never shows
    // it.
    if (m_progress == nullptr) {
        // A range of 0 to 0 shows a busy bar rather than a percentage, since the total row count
        // is not known.
        m_progress = new QProgressDialog(QString(), QStringLiteral("Cancel"), 0, 0, this);
        m_progress->setObjectName(QStringLiteral("pdReportProgress"));
        m_progress->setWindowTitle(QStringLiteral("Reports"));
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setMinimumDuration(0);
        m_progress->show();
    }
    m_progress->setLabelText(QStringLiteral("%1 rows read").arg(rowsRead));
    // Letting events run is what lets a click on Cancel reach the dialog while the report is built
    // on this thread.
    QApplication::processEvents();
    // A false answer stops the report, as ReportProgress requires.
    return !m_progress->wasCanceled();
}

void TfmReport::xpButton1Click()
{
    // The output engine reads these globals, so they are set before anything is built or written.
    OutputToScreen = m_rbScreen->isChecked();
    OutputToPrinter = m_rbPrinter->isChecked();
    PrinterIndex = PrinterIndexOf(Settings.CurrentPrinterName);
    const ReportRequest wanted = request();
    std::optional<ReportDocument> document;
    try {
        const ReportProgress progress = [this](int rowsRead) { return reportProgress(rowsRead); };
        document = site().isEmpty() ? BuildReport(m_database, wanted, progress)
                                    : BuildSiteReport(m_database, wanted, site(), progress);
    } catch (const ReportCancelled&) {
        document.reset();
    } catch (const std::exception& error) {
        ShowMessageBox(QStringLiteral("The report was stopped:\n") + ExceptionText(error));
    }
    // The progress dialog is removed on every path, so the next run starts with a fresh one from
    // reportProgress.
    delete m_progress;
    m_progress = nullptr;
    if (!document) {
        return;
    }
    // The save callbacks share ownership of the document and copy the request, so both stay valid
    // for as long as the callbacks exist, whatever WriteReport does with them.
    const auto shared = std::make_shared<const ReportDocument>(std::move(*document));
    try {
        WriteReport(
            *shared, [this, shared, wanted] { saveCsv(*shared, wanted); },
            [this, shared, wanted] { savePdf(*shared, wanted); });
    } catch (const std::exception& error) {
        ShowMessageBox(QStringLiteral("The report was stopped:\n") + ExceptionText(error));
    }
}

void TfmReport::saveCsv(const ReportDocument& document, const ReportRequest& request)
{
    const QString path = ChooseReportFile(ProposedReportFileName(request, QStringLiteral("csv")),
                                          QStringLiteral("CSV files (*.csv)"));
    // An empty path saves nothing.
    if (path.isEmpty()) {
        return;
    }
    try {
        SaveReportCsv(document, path);
    } catch (const std::exception& error) {
        ShowMessageBox(ExceptionText(error));
    }
}

void TfmReport::savePdf(const ReportDocument& document, const ReportRequest& request)
{
    const QString path = ChooseReportFile(ProposedReportFileName(request, QStringLiteral("pdf")),
                                          QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    try {
        SaveReportPdf(document, path);
    } catch (const std::exception& error) {
        ShowMessageBox(ExceptionText(error));
    }
}

} // namespace kv
