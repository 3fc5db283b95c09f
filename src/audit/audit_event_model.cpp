/*
 * Lists audit events in a grid, one page at a time through AuditEventQuery. setFilter reads the
 * first page and resets the model. The view then calls fetchMore as it scrolls, and each call asks
 * the query for the page after the last row held and appends it. m_more records whether the latest
 * page came back full, which is the only sign that more rows may follow.
 */
#include "audit_event_model.h"

#include <array>

namespace kv {

namespace {

// The order here must match the switch in cell: heading i names the column that cell returns for
// i.
const std::array<const char*, 9> Headings = {
    "Event", "Time", "Workstation", "OS user", "Operator", "Kind", "Number", "Table", "Reason"};

QString cell(const AuditEventRow& event, int column)
{
    switch (column) {
    case 0:
        return QString::number(event.serial);
    case 1:
        return event.time;
    case 2:
        return event.workstation;
    case 3:
        return event.osUser;
    case 4:
        return event.operatorName;
    case 5:
        return event.kind;
    case 6:
        return event.number;
    case 7:
        return event.table;
    case 8:
        return event.reason;
    default:
        return {};
    }
}

} // namespace

// The page size is at least 1, because with 0 an empty page would count as full and fetching would
// never stop. The query is held by reference, so it must outlive the model.
AuditEventModel::AuditEventModel(const AuditEventQuery& query, int pageSize, QObject* parent)
    : QAbstractTableModel(parent), m_query(query), m_pageSize(qMax(pageSize, 1))
{}

void AuditEventModel::setFilter(const AuditEventFilter& filter)
{
    // The page is read before beginResetModel, so if the query throws, the model keeps its old
    // rows and filter untouched.
    std::vector<AuditEventRow> rows = m_query.page(filter, m_pageSize);
    beginResetModel();
    m_filter = filter;
    // Only a short page proves the end. For 500 matching events and a page size of 500, the first
    // page is full and m_more stays true; the following fetchMore reads 0 rows, clears m_more and
    // inserts nothing.
    m_more = rows.size() == static_cast<std::size_t>(m_pageSize);
    m_rows = std::move(rows);
    endResetModel();
}

int AuditEventModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int AuditEventModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(Headings.size());
}

QVariant AuditEventModel::data(const QModelIndex& index, int role) const
{
    // Only display text is given; every other role gets an empty variant.
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) {
        return {};
    }
    return cell(event(index.row()), index.column());
}

QVariant AuditEventModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(Headings.size())) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QLatin1String(Headings.at(static_cast<std::size_t>(section)));
}

bool AuditEventModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_more;
}

void AuditEventModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) {
        return;
    }
    // The last row held is handed to the query as the point the next page continues after.
    const AuditEventRow last = m_rows.back();
    std::vector<AuditEventRow> rows = m_query.page(m_filter, m_pageSize, &last);
    // m_more is updated before the early return, so an empty page ends fetching for good.
    m_more = rows.size() == static_cast<std::size_t>(m_pageSize);
    if (rows.empty()) {
        return;
    }
    const int first = rowCount();
    // The inserted range is inclusive: with 500 rows held and 200 read, rows 500 to 699 are
    // announced.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    std::move(rows.begin(), rows.end(), std::back_inserter(m_rows));
    endInsertRows();
}

} // namespace kv
