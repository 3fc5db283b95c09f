#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <vector>

namespace kv {

class SqlQuery;

// The rows of a shared query for grids: one column per visible field, titled
// by its display label. Editing a cell writes it to the database at once; a
// value the server refuses is told to the refusal reporter and the cell goes
// back to what the database holds.
class QueryModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit QueryModel(SqlQuery& query);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The query's field shown in a grid column, and back; -1 when there is none.
    int fieldOfColumn(int column) const;
    int columnOfField(const QString& name) const;

    // Told why a cell's new value was not stored; unset: the log.
    void setRefusalReporter(std::function<void(const QString& message)> reporter);

private:
    friend class SqlQuery;

    void beginReset();
    void endReset();
    void beginInsert(int row);
    void endInsert();
    void beginRemove(int row);
    void endRemove();
    void rowChanged(int row);
    void headersChanged();
    void mapColumns();
    void reportRefusal(const QString& message) const;

    SqlQuery& m_query;
    std::vector<int> m_fields;
    std::function<void(const QString&)> m_reportRefusal;
};

} // namespace kv
