#pragma once

#include "report_request.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressDialog;
class QPushButton;
class QRadioButton;

namespace kv {

class Database;
struct ReportDocument;

// "Reports": the operator picks a report, a date range, a client and goods
// filter for the client report, the detailed or summary form and screen or
// printer, and "Print Report" runs it. A long report shows its progress and
// can be cancelled; on the screen it can be saved as a CSV or a PDF file.
class TfmReport final : public QDialog
{
    Q_OBJECT
public:
    explicit TfmReport(Database& database, QWidget* parent = nullptr);
    ~TfmReport() override;

    // Shows the crossings report chosen, unweighed only or not (from the main
    // window's count of unweighed crossings).
    void chooseCrossings(bool unweighedOnly, const QDate& day);
    // What the controls ask for now.
    ReportRequest request() const;
    // At a head office: the site chosen, or "all"; empty elsewhere.
    QString site() const;

private:
    void buildControls();
    void cbreportTypeChange();
    void xpButton1Click();
    bool reportProgress(int rowsRead);
    void saveCsv(const ReportDocument& document, const ReportRequest& request);
    void savePdf(const ReportDocument& document, const ReportRequest& request);

    Database& m_database;
    QComboBox* m_cbreportType = nullptr;
    QDateEdit* m_ebFromDate = nullptr;
    QDateEdit* m_ebToDate = nullptr;
    QCheckBox* m_ckDetailedReport = nullptr;
    QCheckBox* m_ckUnweighedOnly = nullptr; // crossings report only
    QLabel* m_laReportType = nullptr;
    QComboBox* m_cbReportSelection = nullptr;
    QLabel* m_laProduct = nullptr;
    QComboBox* m_cbProduct = nullptr;
    QLabel* m_laSite = nullptr;
    QComboBox* m_cbSite = nullptr; // only at a head office
    QRadioButton* m_rbScreen = nullptr;
    QRadioButton* m_rbPrinter = nullptr;
    QPushButton* m_xpButton1 = nullptr;
    QProgressDialog* m_progress = nullptr;
};

} // namespace kv
