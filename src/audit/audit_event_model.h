#pragma once

#include "db/audit_event_query.h"

#include <QAbstractTableModel>
#include <vector>

namespace kv {

// The events of a filter for a grid, newest first: the first page when the
// filter is set, the next ones as the grid scrolls down to them.
class AuditEventModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit AuditEventModel(const AuditEventQuery& query, int pageSize = 500,
                             QObject* parent = nullptr);

    // Drops the rows shown and reads the filter's first page. Throws DbError.
    void setFilter(const AuditEventFilter& filter);
    const AuditEventFilter& filter() const { return m_filter; }
    const AuditEventRow& event(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    const AuditEventQuery& m_query;
    const int m_pageSize;
    AuditEventFilter m_filter;
    std::vector<AuditEventRow> m_rows;
    bool m_more = false;
};

} // namespace kv
