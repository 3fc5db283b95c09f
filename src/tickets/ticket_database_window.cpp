#include "ticket_database_window.h"

#include "config/settings.h"
#include "core/errors.h"
#include "ticket_list_model.h"
#include "ticket_pictures.h"
#include "ui/picture_view.h"
#include "ui/presenter.h"
#include "ui/screen_scale.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// Typing pauses this long before a search runs over a large table.
constexpr int SearchDelayMs = 300;
// Rows measured for the column widths.
constexpr int ColumnWidthRows = 200;

// Letters typed on the list go to the search box. The view's own type-ahead
// would read the list row by row looking for them: all of it, on a site of
// millions of tickets, when no number starts with them.
class TicketGrid final : public QTableView
{
public:
    TicketGrid(QLineEdit& searchBox, QWidget* parent) : QTableView(parent), m_searchBox(searchBox)
    {}

    void keyboardSearch(const QString& text) override
    {
        m_searchBox.setFocus(Qt::OtherFocusReason);
        m_searchBox.insert(text);
    }

private:
    QLineEdit& m_searchBox;
};

} // namespace

TfmTicketDatabase::TfmTicketDatabase(Database& database, const QString& tableName, QWidget* parent)
    : QDialog(parent), m_tableName(tableName), m_database(database)
{
    setObjectName(QStringLiteral("fmTicketDatabase"));
    setWindowTitle(QStringLiteral("Ticket Database"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto* searchLabel = new QLabel(QStringLiteral("Search:"), this);
    m_ebSearch = new QLineEdit(this);
    m_ebSearch->setObjectName(QStringLiteral("ebSearch"));
    m_ebSearch->setClearButtonEnabled(true);
    searchLabel->setBuddy(m_ebSearch);

    m_rows = new TicketListModel(database, this);
    m_DBGrid1 = new TicketGrid(*m_ebSearch, this);
    m_DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_DBGrid1->setModel(m_rows);
    m_DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_DBGrid1->setAlternatingRowColors(true);
    m_DBGrid1->verticalHeader()->setDefaultSectionSize(m_DBGrid1->fontMetrics().height() + 6);
    // Rows come in the order of the selection until the operator picks a column.
    m_DBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_DBGrid1->setSortingEnabled(true);
    m_DBGrid1->horizontalHeader()->setResizeContentsPrecision(ColumnWidthRows);

    m_searchDelay = new QTimer(this);
    m_searchDelay->setSingleShot(true);
    m_searchDelay->setInterval(SearchDelayMs);
    connect(m_searchDelay, &QTimer::timeout, this, &TfmTicketDatabase::applySearch);
    connect(m_ebSearch, &QLineEdit::textChanged, m_searchDelay, qOverload<>(&QTimer::start));
    connect(m_ebSearch, &QLineEdit::returnPressed, this, &TfmTicketDatabase::applySearch);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_ebSearch, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_DBGrid1, 1);
    if (m_tableName == QLatin1String("Tickets")) {
        m_pictures = new PictureView(this);
        layout->addWidget(m_pictures);
        connect(m_DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) {
                    showPicturesOfRow(current.isValid() ? current.row() : -1);
                });
    }
    // The size it comes back to from maximised.
    resize(800, 600);
    setWindowState(windowState() | Qt::WindowMaximized);
}

TfmTicketDatabase::~TfmTicketDatabase() = default;

void TfmTicketDatabase::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) {
        return;
    }
    // Coming back from the message about a failed read: do not read (and fail) again at once.
    if (m_skipNextActivate) {
        m_skipNextActivate = false;
        return;
    }
    try {
        FormActivate();
    } catch (const std::exception& error) {
        m_skipNextActivate = true;
        ShowMessageBox(ExceptionText(error));
    }
}

void TfmTicketDatabase::FormActivate()
{
    // Once: scaling again at every activation would grow the fonts each time.
    if (!m_scaled) {
        m_scaled = true;
        ScaleFormToScreen(*this);
        // Rows as tall as their scaled text, and a window no larger than its screen.
        m_DBGrid1->verticalHeader()->setDefaultSectionSize(m_DBGrid1->fontMetrics().height() + 6);
        if (const QScreen* shown = screen()) {
            const QRect room = shown->availableGeometry();
            resize(size().boundedTo(room.size()));
            move(room.topLeft());
        }
        // Scaling sets the geometry, which ends the maximised state.
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    m_rows->select(m_tableName, Settings);
    for (int column = 0; column < m_rows->columnCount(); ++column) {
        m_DBGrid1->setColumnHidden(column, false);
    }
    for (const QString& field : m_rows->hiddenFields()) {
        m_DBGrid1->setColumnHidden(m_rows->columnOfField(field), true);
    }
    // Measured on the first rows only, so a large table opens quickly.
    m_DBGrid1->resizeColumnsToContents();
}

void TfmTicketDatabase::showPicturesOfRow(int row)
{
    const int column = m_rows->columnOfField(QStringLiteral("TICKETNO"));
    const QString ticketNo =
        row < 0 || column < 0 ? QString() : m_rows->data(m_rows->index(row, column)).toString();
    ShowTicketPictures(*m_pictures, m_database, ticketNo);
}

void TfmTicketDatabase::applySearch()
{
    m_searchDelay->stop();
    if (m_ebSearch->text() != m_rows->searchText()) {
        m_rows->setSearchText(m_ebSearch->text());
    }
}

} // namespace kv
