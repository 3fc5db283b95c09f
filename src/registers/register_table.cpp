/*
 * Carries out each register operation by running a range query again on the shared query, then
 * reading, editing, appending or deleting its current row. selectKey is behind find, save and
 * remove. After any of them the query, and any grid on it, holds only the rows with that key. A
 * failed write is cancelled and rethrown, so the query matches the table again.
 */
#include "register_table.h"

#include "core/storable_text.h"
#include "db/query_builders.h"
#include "db/sql_query.h"
#include "ui/presenter.h"

namespace kv {

RegisterTable::RegisterTable(SqlQuery& query, RegisterLayout layout)
    : m_query(query), m_layout(std::move(layout))
{}

QStringList RegisterTable::selectAll()
{
    // Lists keys up to the layout's listHigh bound, in the order the range query returns them.
    BuildRangeQuery(m_query, m_layout.table, m_layout.keyColumn, QString(), m_layout.listHigh,
                    QString(), QString());
    // The column index is looked up once, and each row is then read by position.
    const int field = m_query.fieldIndex(m_layout.keyColumn);
    QStringList keys;
    keys.reserve(m_query.recordCount());
    for (int row = 0; row < m_query.recordCount(); ++row) {
        keys.append(m_query.valueAt(row, field).toString());
    }
    return keys;
}

bool RegisterTable::selectKey(const QString& key)
{
    // With the key as both bounds, only rows equal to it are selected. locate returns false when
    // there are none.
    BuildRangeQuery(m_query, m_layout.table, m_layout.keyColumn, key, key, QString(), QString());
    // The range already holds only equal keys; locate makes the exact one current.
    return m_query.locate(m_layout.keyColumn, key);
}

std::optional<RegisterRecord> RegisterTable::find(const QString& key)
{
    // This check comes before any query, so the previous selection stays in place and a grid on it
    // is unchanged.
    if (!UnstorableTextReason(key).isEmpty()) {
        return std::nullopt; // no row can hold such a key; nothing is sent
    }
    if (!selectKey(key)) {
        return std::nullopt;
    }
    RegisterRecord record;
    for (const QString& column : m_layout.columns) {
        record.insert(column, m_query.text(column));
    }
    return record;
}

RegisterTable::SaveResult RegisterTable::save(const RegisterRecord& record)
{
    // A record without the key column yields an empty key and so NothingToSave.
    const QString key = record.value(m_layout.keyColumn);
    if (key.isEmpty()) {
        return SaveResult::NothingToSave;
    }
    // The select also makes the existing row current, ready for edit().
    const bool exists = selectKey(key);
    if (exists) {
        // Answering No returns before edit(), and the query stays selected on the key.
        if (!CurrentPresenter().confirm(m_layout.existsQuestion)) {
            return SaveResult::Declined;
        }
        m_query.edit();
    } else {
        m_query.append();
    }
    try {
        for (const QString& column : m_layout.columns) {
            m_query.setValue(column, record.value(column));
        }
        m_query.post();
    } catch (...) {
        // The row is written by one statement; dropping the edit leaves the
        // query as the table is, ready for the next attempt.
        m_query.cancel();
        throw;
    }
    return exists ? SaveResult::Overwritten : SaveResult::Added;
}

RegisterTable::DeleteResult RegisterTable::remove(const QString& key)
{
    // The select runs before the question, so the grid shows the row being asked about. A key with
    // no row is still asked about, and No gives Declined, not NotFound.
    const bool found = selectKey(key);
    if (!CurrentPresenter().confirm(m_layout.deleteQuestion)) {
        return DeleteResult::Declined;
    }
    if (!found) {
        return DeleteResult::NotFound;
    }
    // Deletes the row that locate made current.
    m_query.deleteRow();
    return DeleteResult::Deleted;
}

} // namespace kv
