/*
 * Sorts and filters a grid's rows without case across every column, while flags and setData refuse
 * every edit made through the proxy.
 */
#include "read_only_search_model.h"

namespace kv {

ReadOnlySearchModel::ReadOnlySearchModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    // -1 makes the filter look in every column.
    setFilterKeyColumn(-1);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

void ReadOnlySearchModel::setSearchText(const QString& text)
{
    m_searchText = text;
    setFilterFixedString(text);
}

Qt::ItemFlags ReadOnlySearchModel::flags(const QModelIndex& index) const
{
    return QSortFilterProxyModel::flags(index) & ~Qt::ItemIsEditable;
}

bool ReadOnlySearchModel::setData(const QModelIndex&, const QVariant&, int)
{
    return false;
}

} // namespace kv
