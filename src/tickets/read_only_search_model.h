#pragma once

#include <QSortFilterProxyModel>

namespace kv {

// Rows of a grid that can be sorted by any column and narrowed to those with
// a search text in any column (case ignored), but never edited: the list
// shows stored tickets, which are legal records.
class ReadOnlySearchModel final : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit ReadOnlySearchModel(QObject* parent = nullptr);

    // Rows containing text in any column; an empty text shows every row.
    void setSearchText(const QString& text);
    const QString& searchText() const { return m_searchText; }

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QString m_searchText;
};

} // namespace kv
