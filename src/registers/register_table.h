#pragma once

#include "register_layout.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace kv {

class SqlQuery;

// Column name -> text, as the boxes of a register window hold them.
using RegisterRecord = QMap<QString, QString>;

// One register (trucks, clients or products) worked through one of the main
// window's shared queries. Every lookup re-selects that query, so a grid bound
// to it shows what the last lookup found. Keys match exactly, case included.
// Overwrite and delete are confirmed through the platform Yes/No dialog.
class RegisterTable final
{
public:
    enum class SaveResult
    {
        NothingToSave, // the key was empty
        Declined,      // the key exists and the operator answered No
        Added,
        Overwritten
    };
    enum class DeleteResult
    {
        Declined,
        NotFound,
        Deleted
    };

    RegisterTable(SqlQuery& query, RegisterLayout layout);

    const RegisterLayout& layout() const { return m_layout; }
    SqlQuery& query() { return m_query; }

    // Selects the whole register in key order and returns every key.
    QStringList selectAll();
    // Selects the rows with this key; the layout's columns of the exact match.
    std::optional<RegisterRecord> find(const QString& key);
    // Adds the record, or overwrites the row with its key once the operator
    // agrees. A refused row leaves the table as it was and is thrown as DbError.
    SaveResult save(const RegisterRecord& record);
    // Whether a save wrote a row.
    static bool Wrote(SaveResult result)
    {
        return result == SaveResult::Added || result == SaveResult::Overwritten;
    }
    // Asks before deleting; a key that no row has deletes nothing.
    DeleteResult remove(const QString& key);

private:
    bool selectKey(const QString& key);

    SqlQuery& m_query;
    RegisterLayout m_layout;
};

} // namespace kv
