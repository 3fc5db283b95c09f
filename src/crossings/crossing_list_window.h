#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace kv {

class Database;
class PictureView;

// "Crossings": the vehicles that crossed the scales on a day, all or only
// those no ticket was saved for, newest last; "Report" opens the crossings
// report for the day to print or save it.
class TfmCrossings final : public QDialog
{
    Q_OBJECT
public:
    TfmCrossings(Database& database, bool unweighedOnly, QWidget* parent = nullptr);
    ~TfmCrossings() override;

    // Reads the day's crossings again.
    void refresh();
    QTableWidget* list() const { return m_grCrossings; }
    // The pictures of the selected crossing.
    PictureView* pictures() const { return m_pictures; }
    // What "Report" opens; the reports window unless replaced (tests).
    void setReportOpener(std::function<void(bool unweighedOnly, const QDate& day)> opener)
    {
        m_openReport = std::move(opener);
    }

private:
    void openReport();
    void showPictures();

    Database& m_database;
    QDateEdit* m_ebDate = nullptr;
    QCheckBox* m_ckUnweighedOnly = nullptr;
    QTableWidget* m_grCrossings = nullptr;
    PictureView* m_pictures = nullptr;
    QLabel* m_laTotals = nullptr;
    QPushButton* m_btReport = nullptr;
    QPushButton* m_btClose = nullptr;
    std::function<void(bool, const QDate&)> m_openReport;
};

} // namespace kv
