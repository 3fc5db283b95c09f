/*
 * Feeds a three-column grid with the field-by-field comparison of one event's row. setRows
 * replaces the whole list through CompareAuditRows, and clear empties it, each inside a model
 * reset so attached views drop every old row at once. data reads the held comparisons by row:
 * column 0 gives the field name, 1 the text before and 2 the text after. Changed fields are drawn
 * bold on a fixed background colour.
 */
#include "audit_comparison_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace kv {

void AuditComparisonModel::setRows(const QString& beforeJson, const QString& afterJson)
{
    // The list is replaced inside a reset rather than with row signals, because the count and
    // names of fields can differ completely from one event to the next.
    beginResetModel();
    m_fields = CompareAuditRows(beforeJson, afterJson);
    endResetModel();
}

void AuditComparisonModel::clear()
{
    beginResetModel();
    m_fields.clear();
    endResetModel();
}

int AuditComparisonModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table, so any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_fields.size());
}

int AuditComparisonModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant AuditComparisonModel::data(const QModelIndex& index, int role) const
{
    // This check rejects an index that is out of range for the current list.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const AuditFieldComparison& field = m_fields.at(static_cast<std::size_t>(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        // Any column other than 0 or 1 gets the after value; columnCount keeps columns to 0, 1 and
        // 2.
        return index.column() == 0 ? field.field
                                   : (index.column() == 1 ? field.before : field.after);
    case Qt::FontRole:
        if (field.changed) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::BackgroundRole:
        // An unchanged field returns an empty variant, so the view keeps its default background.
        return field.changed ? QVariant(QBrush(QColor(255, 236, 160))) : QVariant();
    default:
        return {};
    }
}

QVariant AuditComparisonModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case 0:
        return QStringLiteral("Field");
    case 1:
        return QStringLiteral("Before");
    case 2:
        return QStringLiteral("After");
    default:
        return {};
    }
}

} // namespace kv
