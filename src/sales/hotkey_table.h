#pragma once

#include <QString>
#include <array>

namespace kv {

class Database;

// What one key holds in one category, as stored.
struct HotkeyCell
{
    QString item;  // empty or "0000": no item
    QString color; // decimal colour number; may be empty
};

// The keys of the counter's touch screen: 27 keys (rows of "Hotkeys" in KEYNO
// order) in 20 categories, each holding an item name and a colour.
class HotkeyTable final
{
public:
    static constexpr int KeyCount = 27;
    static constexpr int CategoryCount = 20;

    explicit HotkeyTable(Database& database) : m_database(database) {}

    static QString itemColumn(int category);
    static QString colorColumn(int category);

    // The 27 keys of category 1..20; keys without a row read empty.
    std::array<HotkeyCell, KeyCount> category(int category) const;
    // Stores item and colour on key 1..27 of a category. False when there is no such key row.
    bool assign(int key, int category, const QString& item, const QString& color);
    // Every key of every category: "0000" and the button-face colour.
    void clearAll();

private:
    Database& m_database;
};

} // namespace kv
