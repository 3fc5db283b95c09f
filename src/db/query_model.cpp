/*
 * Presents the in-memory rows of an SqlQuery as a flat Qt table whose columns are the query's
 * visible fields, with m_fields mapping each grid column to a field index. Reads go straight to
 * SqlQuery::valueAt, and edits go through SqlQuery::updateCell. A refusal, either text
 * UnstorableTextReason objects to or an exception from the write, goes to the refusal reporter, or
 * to the Qt warning log when none is set. SqlQuery, as a friend, brackets its own changes to its
 * rows with the begin/end reset, insert and remove pairs. endReset rebuilds the column map before
 * the views read again.
 */
#include "query_model.h"

#include "core/errors.h"
#include "core/storable_text.h"
#include "sql_query.h"

#include <QDebug>

namespace kv {

// The query is the QObject parent, so the model is deleted together with its query.
QueryModel::QueryModel(SqlQuery& query) : QAbstractTableModel(&query), m_query(query)
{
    setObjectName(query.objectName() + QStringLiteral("Model"));
    mapColumns();
}

// Fields hidden by fieldVisible are skipped; with fields serial, NAME, CITY and serial hidden by
// default, m_fields becomes {1, 2}, so column 0 shows field 1.
void QueryModel::mapColumns()
{
    m_fields.clear();
    for (int i = 0; i < m_query.fieldCount(); ++i) {
        if (m_query.fieldVisible(m_query.fieldName(i))) {
            m_fields.push_back(i);
        }
    }
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_query.recordCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_fields.size());
}

int QueryModel::fieldOfColumn(int column) const
{
    // An out-of-range column gives -1, and valueAt answers -1 with an empty QVariant rather than
    // failing.
    return column >= 0 && column < columnCount() ? m_fields[static_cast<size_t>(column)] : -1;
}

int QueryModel::columnOfField(const QString& name) const
{
    // A name the query lacks gives field -1, which no entry of m_fields equals, so the result is
    // -1 as well.
    const int field = m_query.fieldIndex(name);
    for (size_t column = 0; column < m_fields.size(); ++column) {
        if (m_fields[column] == field) {
            return static_cast<int>(column);
        }
    }
    return -1;
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    // While the current row is in Edit state, valueAt returns its pending value instead of the
    // stored one.
    return m_query.valueAt(index.row(), fieldOfColumn(index.column()));
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        // Rows are numbered from 1 in the vertical header.
        return section + 1;
    }
    const int field = fieldOfColumn(section);
    return field < 0 ? QVariant() : QVariant(m_query.displayLabel(m_query.fieldName(field)));
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    const int field = index.isValid() ? fieldOfColumn(index.column()) : -1;
    // A cell is editable only when the query has a table and a serial column to write back by, and
    // the field is not marked read-only.
    if (field >= 0 && m_query.canWriteBack() && !m_query.fieldReadOnly(m_query.fieldName(field))) {
        result |= Qt::ItemIsEditable;
    }
    return result;
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole) {
        return false;
    }
    // Text is checked before any statement is sent; a non-empty reason means the value cannot be
    // stored, and the label in the message names the column being edited.
    if (value.typeId() == QMetaType::QString) {
        const QString reason = UnstorableTextReason(value.toString());
        if (!reason.isEmpty()) {
            reportRefusal(UnstorableTextMessage(
                m_query.displayLabel(m_query.fieldName(fieldOfColumn(index.column()))), reason));
            return false;
        }
    }
    try {
        // On failure updateCell has already re-read the row and signalled the change, so the cell
        // shows the database's value when false is returned.
        m_query.updateCell(index.row(), fieldOfColumn(index.column()), value);
    } catch (const std::exception& error) {
        // The grid's edit ends here, so the error goes no further than the reporter.
        reportRefusal(ExceptionText(error));
        return false;
    }
    return true;
}

void QueryModel::setRefusalReporter(std::function<void(const QString& message)> reporter)
{
    m_reportRefusal = std::move(reporter);
}

void QueryModel::reportRefusal(const QString& message) const
{
    if (m_reportRefusal) {
        m_reportRefusal(message);
    } else {
        qWarning().noquote() << message;
    }
}

void QueryModel::beginReset()
{
    beginResetModel();
}

void QueryModel::endReset()
{
    // The column map is rebuilt before endResetModel so that views which query columnCount again
    // see the new field set.
    mapColumns();
    endResetModel();
}

void QueryModel::beginInsert(int row)
{
    beginInsertRows({}, row, row);
}

void QueryModel::endInsert()
{
    endInsertRows();
}

void QueryModel::beginRemove(int row)
{
    beginRemoveRows({}, row, row);
}

void QueryModel::endRemove()
{
    endRemoveRows();
}

void QueryModel::rowChanged(int row)
{
    // No current row (-1) or a query with no visible columns emits nothing, since index() would be
    // invalid.
    if (row >= 0 && columnCount() > 0) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

void QueryModel::headersChanged()
{
    if (columnCount() > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
}

} // namespace kv
