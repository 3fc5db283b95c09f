#pragma once

#include "db/audit_event_query.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kv {

class AuditComparisonModel;
class AuditEventModel;
class Database;

// "Audit Trail": the recorded events of some days, of one kind, operator or
// ticket if asked, newest first; the chosen event's row before and after
// side by side; the events shown exported as a CSV file.
class TfmAudit final : public QDialog
{
    Q_OBJECT
public:
    // The grid reads pageSize events at a time as it scrolls.
    TfmAudit(Database& database, QWidget* parent, int pageSize = 500);
    ~TfmAudit() override;

    // The filter the controls hold now.
    AuditEventFilter filter() const;
    // "Show": lists the filter's events and shows the newest one's row.
    void showEvents();
    // "Export CSV": every event listed, not only those read so far.
    void exportCsv();

private:
    void fillChoices();
    void showCurrentEvent();

    AuditEventQuery m_query;
    AuditEventModel* m_events = nullptr;
    AuditComparisonModel* m_changes = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_kind = nullptr;
    QComboBox* m_operator = nullptr;
    QLineEdit* m_number = nullptr;
    QPushButton* m_show = nullptr;
    QPushButton* m_export = nullptr;
    QTableView* m_eventGrid = nullptr;
    QLabel* m_selected = nullptr;
    QTableView* m_changeGrid = nullptr;
};

} // namespace kv
