/*
 * A dialog listing one day's scale crossings from the database. refresh reads them through
 * CrossingStore for the chosen day and the unweighed-only choice, then fills an eight-column
 * table. showPictures loads the pictures of the crossing in the current row, and the crossing
 * number passes from refresh to showPictures in the first cell's user data. The Report button
 * hands the same two choices to m_openReport. Changing the date or the check box re-reads the
 * list, and the constructor reads it once at its end.
 */
#include "crossing_list_window.h"

#include "core/errors.h"
#include "core/timing.h"
#include "db/crossing_store.h"
#include "db/picture_store.h"
#include "reports/report_builders.h"
#include "reports/report_window.h"
#include "tickets/ticket_pictures.h"
#include "ui/colors.h"
#include "ui/named_widget.h"
#include "ui/picture_view.h"
#include "ui/presenter.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace kv {

namespace {

// Only the time is shown, since the list covers a single day; an invalid date-time gives an empty
// cell.
QString shownTime(const QDateTime& at)
{
    return at.isValid() ? at.time().toString(QStringLiteral("HH:mm:ss")) : QString();
}

} // namespace

TfmCrossings::TfmCrossings(Database& database, bool unweighedOnly, QWidget* parent)
    : QDialog(parent), m_database(database)
{
    setObjectName(QStringLiteral("fmCrossings"));
    setWindowTitle(QStringLiteral("Crossings"));
    m_ebDate = DateBox(this, "ebDate");
    // The day comes from the installed Clock, so a clock pinned by a test fixes the day shown at
    // start.
    m_ebDate->setDate(Clock::now().date());
    m_ckUnweighedOnly =
        Named(new QCheckBox(QStringLiteral("Unweighed Only"), this), "ckUnweighedOnly");
    m_ckUnweighedOnly->setChecked(unweighedOnly);
    // Eight columns, matching the header labels here and the cells list in refresh; a change to
    // one needs the other.
    m_grCrossings = Named(new QTableWidget(0, 8, this), "grCrossings");
    m_grCrossings->setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("Scale"),
                                              QStringLiteral("Started"), QStringLiteral("Ended"),
                                              QStringLiteral("Highest"), QStringLiteral("Stable"),
                                              QStringLiteral("State"), QStringLiteral("Tickets")});
    m_grCrossings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grCrossings->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grCrossings->verticalHeader()->hide();
    m_grCrossings->horizontalHeader()->setStretchLastSection(true);
    m_pictures = Named(new PictureView(this), "pvPictures");
    m_laTotals = Named(new QLabel(this), "laTotals");
    m_btReport = Named(new QPushButton(QStringLiteral("Report"), this), "btReport");
    m_btClose = Named(new QPushButton(QStringLiteral("Close"), this), "btClose");

    auto* grid = new QGridLayout(this);
    auto* day = new QLabel(QStringLiteral("Day"), this);
    day->setBuddy(m_ebDate);
    grid->addWidget(day, 0, 0);
    grid->addWidget(m_ebDate, 0, 1);
    grid->addWidget(m_ckUnweighedOnly, 0, 2);
    grid->addWidget(m_grCrossings, 1, 0, 1, 4);
    // The pictures sit on row 3 and the totals and buttons on row 2, between the table and the
    // pictures, even though the buttons are added last.
    grid->addWidget(m_pictures, 3, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_laTotals);
    buttons->addStretch();
    buttons->addWidget(m_btReport);
    buttons->addWidget(m_btClose);
    grid->addLayout(buttons, 2, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    resize(820, 720);

    // openReport only calls this member, so Report does whatever it holds; by default it opens a
    // modal report on the same database, destroyed when exec returns.
    m_openReport = [this](bool unweighed, const QDate& date) {
        TfmReport report(m_database, this);
        report.chooseCrossings(unweighed, date);
        report.exec();
    };
    // The date and the check box were set before these connections, so their initial values
    // trigger no extra reads; the single read at start is the refresh below.
    connect(m_ebDate, &QDateEdit::dateChanged, this, &TfmCrossings::refresh);
    connect(m_ckUnweighedOnly, &QCheckBox::toggled, this, &TfmCrossings::refresh);
    connect(m_grCrossings, &QTableWidget::currentCellChanged, this, &TfmCrossings::showPictures);
    connect(m_btReport, &QPushButton::clicked, this, &TfmCrossings::openReport);
    connect(m_btClose, &QPushButton::clicked, this, &QDialog::accept);
    refresh();
}

TfmCrossings::~TfmCrossings() = default;

void TfmCrossings::refresh()
{
    CrossingFilter filter;
    // The filter spans from the day's start to the next day's start.
    filter.from = m_ebDate->date().startOfDay();
    filter.to = m_ebDate->date().addDays(1).startOfDay();
    filter.unweighedOnly = m_ckUnweighedOnly->isChecked();
    filter.now = Clock::now();
    std::vector<CrossingRecord> crossings;
    try {
        crossings = CrossingStore(m_database).read(filter);
    } catch (const std::exception& error) {
        ShowMessageBox(QStringLiteral("The crossings could not be read:\n") + ExceptionText(error));
    }
    m_grCrossings->setRowCount(static_cast<int>(crossings.size()));
    int unweighed = 0;
    for (int row = 0; row < static_cast<int>(crossings.size()); ++row) {
        const CrossingRecord& c = crossings[static_cast<std::size_t>(row)];
        unweighed += c.unweighed ? 1 : 0;
        const QStringList cells{QString::number(c.number), QString::number(c.scaleNumber),
                                shownTime(c.started),      shownTime(c.ended),
                                c.highestWeight,           c.highestStableWeight,
                                CrossingState(c),          c.tickets.join(QLatin1Char(' '))};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells.at(column));
            if (column == 0) {
                // Only the first cell carries the crossing number as user data; showPictures reads
                // it back from there.
                item->setData(Qt::UserRole, c.number);
            }
            if (c.unweighed) {
                // Unweighed crossings are shown in red across the whole row.
                item->setForeground(Qt::red);
            }
            m_grCrossings->setItem(row, column, item);
        }
    }
    m_grCrossings->resizeColumnsToContents();
    m_laTotals->setText(
        QStringLiteral("Crossings: %1   Unweighed: %2").arg(crossings.size()).arg(unweighed));
    // The rows are new: the pictures follow the row now current, if any.
    showPictures();
}

void TfmCrossings::showPictures()
{
    // With no current row, currentRow is -1 and item gives nullptr, so the view is blanked.
    const QTableWidgetItem* number = m_grCrossings->item(m_grCrossings->currentRow(), 0);
    if (number == nullptr) {
        m_pictures->showText(QString());
        return;
    }
    const qint64 crossing = number->data(Qt::UserRole).toLongLong();
    try {
        const std::vector<Picture> pictures = PictureStore(m_database).ofCrossing(crossing);
        if (pictures.empty()) {
            m_pictures->showText(QStringLiteral("Crossing %1: no pictures").arg(crossing));
            return;
        }
        m_pictures->showPictures(QStringLiteral("Crossing %1").arg(crossing),
                                 ShownPicturesOf(pictures));
    } catch (const std::exception& error) {
        m_pictures->showText(QStringLiteral("The pictures of crossing %1 could not be read: %2")
                                 .arg(crossing)
                                 .arg(ExceptionText(error)));
    }
}

void TfmCrossings::openReport()
{
    // The report gets the day and the check box as they are when the button is pressed.
    m_openReport(m_ckUnweighedOnly->isChecked(), m_ebDate->date());
}

} // namespace kv
