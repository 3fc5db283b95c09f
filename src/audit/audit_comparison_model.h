#pragma once

#include "audit_row_comparison.h"

#include <QAbstractTableModel>
#include <vector>

namespace kv {

// An event's row before and after, a line per field: name, value before,
// value after; changed fields in bold on a highlighted background.
class AuditComparisonModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows the fields of these two JSON rows (either may be empty).
    void setRows(const QString& beforeJson, const QString& afterJson);
    void clear();
    const std::vector<AuditFieldComparison>& fields() const { return m_fields; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<AuditFieldComparison> m_fields;
};

} // namespace kv
