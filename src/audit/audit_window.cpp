/*
 * The audit trail dialog: a row of filter controls, a grid of events, and below it a grid
 * comparing the chosen event's row before and after. showEvents refreshes the kind and operator
 * lists, reads the filter from the controls and reloads the event model. Both the model's reset
 * and the grid's current-row change call showCurrentEvent, which fills the comparison model.
 * Export uses the filter last shown, not what the controls hold now, and the same query object the
 * grid reads through.
 */
#include "audit_window.h"

#include "audit_comparison_model.h"
#include "audit_event_model.h"
#include "audit_export.h"
#include "core/errors.h"
#include "core/timing.h"
#include "ui/named_widget.h"
#include "ui/presenter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace kv {

namespace {

// These entries head each combo and stand for no filter; chosenValue turns index 0 into empty
// text.
const QString AllKinds = QStringLiteral("All kinds");
const QString AllOperators = QStringLiteral("All operators");

QTableView* grid(QWidget* parent, const char* objectName)
{
    auto* view = Named(new QTableView(parent), objectName);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    // Each row is as tall as the font plus a fixed margin of 6 pixels.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// Puts the list back with the first entry standing for every value, keeping
// the choice made when it is still there.
void refill(QComboBox& combo, const QString& all, const QStringList& values)
{
    const QString chosen = combo.currentText();
    combo.clear();
    combo.addItem(all);
    combo.addItems(values);
    // findText gives -1 when the earlier choice is no longer in the list, and qMax turns that into
    // 0, the entry for all values. An operator who has left the log therefore falls back to the
    // "All operators" entry.
    combo.setCurrentIndex(qMax(combo.findText(chosen), 0));
}

QString chosenValue(const QComboBox& combo)
{
    // Index 0 (the entry for all values) and -1 (an empty box) both give empty text, meaning no
    // filter on that field.
    return combo.currentIndex() > 0 ? combo.currentText() : QString();
}

} // namespace

// m_query is declared before m_events, so it is built first, which matters because the event model
// keeps a reference to it.
TfmAudit::TfmAudit(Database& database, QWidget* parent, int pageSize)
    : QDialog(parent), m_query(database), m_events(new AuditEventModel(m_query, pageSize, this)),
      m_changes(new AuditComparisonModel(this))
{
    setObjectName(QStringLiteral("fmAudit"));
    setWindowTitle(QStringLiteral("Audit Trail"));
    resize(960, 640);

    auto* filters = new QHBoxLayout;
    // The label helper captures the filter layout. Each label is added just before its control, so
    // it sits to that control's left.
    const auto label = [this, filters](const char* objectName, const QString& text) {
        filters->addWidget(Named(new QLabel(text, this), objectName));
    };
    m_from = DateBox(this, "deFrom");
    m_to = DateBox(this, "deTo");
    m_kind = Named(new QComboBox(this), "cbKind");
    m_operator = Named(new QComboBox(this), "cbOperator");
    m_number = Named(new QLineEdit(this), "edNumber");
    m_number->setMinimumWidth(90);
    m_number->setMaximumWidth(120);
    m_show = Named(new QPushButton(QStringLiteral("&Show"), this), "btShow");
    m_show->setDefault(true);
    m_export = Named(new QPushButton(QStringLiteral("&Export CSV"), this), "btExport");
    label("laFrom", QStringLiteral("From"));
    filters->addWidget(m_from);
    label("laTo", QStringLiteral("To"));
    filters->addWidget(m_to);
    label("laKind", QStringLiteral("Kind"));
    // The kind and operator combos take stretch 1 and share the spare width; the other controls
    // keep their own size.
    filters->addWidget(m_kind, 1);
    label("laOperator", QStringLiteral("Operator"));
    filters->addWidget(m_operator, 1);
    label("laNumber", QStringLiteral("Ticket no."));
    filters->addWidget(m_number);
    filters->addWidget(m_show);
    filters->addWidget(m_export);

    m_eventGrid = grid(this, "grEvents");
    m_eventGrid->setModel(m_events);
    m_changeGrid = grid(this, "grChanges");
    m_changeGrid->setModel(m_changes);
    // The before and after columns share the width, while the field name column fits its contents.
    m_changeGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_changeGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_selected = Named(new QLabel(this), "laSelected");

    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(m_selected);
    lowerLayout->addWidget(m_changeGrid);
    auto* split = Named(new QSplitter(Qt::Vertical, this), "spEvents");
    split->addWidget(m_eventGrid);
    split->addWidget(lower);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(split, 1);

    connect(m_show, &QPushButton::clicked, this, &TfmAudit::showEvents);
    connect(m_export, &QPushButton::clicked, this, &TfmAudit::exportCsv);
    // A view's selection model exists only once it has a model, so this connect must come after
    // setModel on the event grid.
    connect(m_eventGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfmAudit::showCurrentEvent);
    // The lower grid is also refilled when the event list is replaced, so it never shows a row
    // from the old list.
    connect(m_events, &QAbstractItemModel::modelReset, this, &TfmAudit::showCurrentEvent);

    m_kind->addItem(AllKinds);
    m_operator->addItem(AllOperators);
    // The constructor lists events straight away. showEvents catches its own errors, so a database
    // failure here shows a message box instead of failing construction.
    showEvents();
}

TfmAudit::~TfmAudit() = default;

AuditEventFilter TfmAudit::filter() const
{
    AuditEventFilter filter;
    filter.from = m_from->date();
    filter.to = m_to->date();
    filter.kind = chosenValue(*m_kind);
    filter.operatorName = chosenValue(*m_operator);
    // Spaces around the typed number are dropped; an empty box gives empty text.
    filter.number = m_number->text().trimmed();
    return filter;
}

void TfmAudit::showEvents()
{
    try {
        // The lists are refreshed first, so kinds and operators recorded since the last Show can
        // be picked. filter() then reads the refreshed combos, whose earlier choice refill kept if
        // it is still there.
        fillChoices();
        m_events->setFilter(filter());
        if (m_events->rowCount() > 0) {
            // Making row 0, the newest event, current raises currentRowChanged, which fills the
            // comparison grid.
            m_eventGrid->setCurrentIndex(m_events->index(0, 0));
        }
        // Column widths follow the rows held now, that is the first page; pages fetched later do
        // not resize the columns.
        m_eventGrid->resizeColumnsToContents();
    } catch (const std::exception& error) {
        // If setFilter threw, the grid keeps its previous events, because the model reads before
        // it resets.
        ShowMessageBox(ExceptionText(error));
    }
}

void TfmAudit::fillChoices()
{
    refill(*m_kind, AllKinds, m_query.kinds());
    refill(*m_operator, AllOperators, m_query.operators());
}

void TfmAudit::showCurrentEvent()
{
    const QModelIndex current = m_eventGrid->currentIndex();
    // The row check also rejects an index whose row is beyond the model's current rows.
    if (!current.isValid() || current.row() >= m_events->rowCount()) {
        m_selected->setText(QStringLiteral("No event chosen"));
        m_changes->clear();
        return;
    }
    const AuditEventRow& event = m_events->event(current.row());
    // An event numbered 42 of kind K with ticket N reads "Event 42: K N"; without a ticket it
    // reads "Event 42: K".
    m_selected->setText(QStringLiteral("Event %1: %2%3")
                            .arg(event.serial)
                            .arg(event.kind, event.number.isEmpty()
                                                 ? QString()
                                                 : QStringLiteral(" ") + event.number));
    m_changes->setRows(event.before, event.after);
}

void TfmAudit::exportCsv()
{
    // This is the filter of the events listed, so the file matches the grid even if the controls
    // were changed after Show.
    const AuditEventFilter shown = m_events->filter();
    const QString path = ChooseAuditExportFile(ProposedAuditExportName(shown));
    if (path.isEmpty()) {
        return;
    }
    try {
        // All pages are read again from the database; the rows the grid already holds are not
        // used.
        const qint64 written = ExportAuditEvents(m_query, shown, path);
        ShowMessageBox(QStringLiteral("%1 events exported to %2").arg(written).arg(path));
    } catch (const std::exception& error) {
        ShowMessageBox(ExceptionText(error));
    }
}

} // namespace kv
