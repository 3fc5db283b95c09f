/*
 * Reads and writes the Hotkeys table. Each row is one key, and category n is stored in columns
 * SETn (the item) and SETnCOLOR (the colour). category() loads the rows with KEYNO from "01" to
 * "27" through the database's tbHotKeys query and takes row order as the key number. assign()
 * finds the k-th row in KEYNO order and updates it by serial. clearAll() resets every category of
 * every row in one statement.
 */
#include "hotkey_table.h"

#include "db/database.h"
#include "db/query_builders.h"
#include "db/quote_identifier.h"
#include "db/sql_query.h"
#include "hotkey_colors.h"

#include <QStringList>

namespace kv {

namespace {
const QString HotkeysTable = QStringLiteral("Hotkeys");
const QString KeyNumberColumn = QStringLiteral("KEYNO");
} // namespace

QString HotkeyTable::itemColumn(int category)
{
    // For example, category 3 gives "SET3", and its colour column is "SET3COLOR".
    return QStringLiteral("SET%1").arg(category);
}

QString HotkeyTable::colorColumn(int category)
{
    return QStringLiteral("SET%1COLOR").arg(category);
}

std::array<HotkeyCell, HotkeyTable::KeyCount> HotkeyTable::category(int category) const
{
    std::array<HotkeyCell, KeyCount> cells;
    SqlQuery& query = m_database.tbHotKeys();
    BuildRangeQuery(query, HotkeysTable, KeyNumberColumn, QStringLiteral("01"),
                    QStringLiteral("27"), KeyNumberColumn, {});
    const QString item = itemColumn(category);
    const QString color = colorColumn(category);
    // With fewer than 27 rows, the remaining cells stay default-constructed; rows past 27 are
    // ignored.
    for (int key = 0; key < KeyCount && key < query.recordCount(); ++key) {
        query.setRecNo(key);
        cells[key] = HotkeyCell{query.text(item), query.text(color)};
    }
    return cells;
}

bool HotkeyTable::assign(int key, int category, const QString& item, const QString& color)
{
    // Key k is the k-th row in key order, whatever its KEYNO text.
    SqlQuery query(m_database.connectionName(), QStringLiteral("qrHotkeyRow"));
    // Keys below 1 are refused before any query. A key past the last row finds nothing and also
    // returns false.
    if (key < 1) {
        return false;
    }
    // OFFSET key-1 with LIMIT 1 picks the k-th row, so key 1 uses offset 0 and gets the first row
    // in KEYNO order.
    query.setSql(QStringLiteral("SELECT serial FROM %1 ORDER BY %2 OFFSET ? LIMIT 1")
                     .arg(QuoteIdentifier(HotkeysTable), QuoteIdentifier(KeyNumberColumn)),
                 {key - 1});
    query.open();
    if (query.isEmpty()) {
        return false;
    }
    // The update matches on serial, so it changes exactly the row the offset found, not every row
    // sharing its KEYNO text.
    const QVariant serial = query.value(QStringLiteral("serial"));
    m_database.execute(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE serial = ?")
                           .arg(QuoteIdentifier(HotkeysTable),
                                QuoteIdentifier(itemColumn(category)),
                                QuoteIdentifier(colorColumn(category))),
                       {item, color, serial});
    return true;
}

void HotkeyTable::clearAll()
{
    QStringList assignments;
    QVariantList values;
    // All item columns come first, then all colour columns, with values appended in the same order
    // so each placeholder lines up with its value.
    for (int category = 1; category <= CategoryCount; ++category) {
        assignments << QuoteIdentifier(itemColumn(category)) + QStringLiteral(" = ?");
        values << QStringLiteral("0000");
    }
    for (int category = 1; category <= CategoryCount; ++category) {
        assignments << QuoteIdentifier(colorColumn(category)) + QStringLiteral(" = ?");
        values << ButtonFaceColorText;
    }
    // The statement has no WHERE clause, so every row gets "0000" items and the button-face colour
    // text in all categories at once.
    m_database.execute(
        QStringLiteral("UPDATE %1 SET %2")
            .arg(QuoteIdentifier(HotkeysTable), assignments.join(QStringLiteral(", "))),
        values);
}

} // namespace kv
