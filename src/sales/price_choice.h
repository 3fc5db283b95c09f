#pragma once

#include "money.h"

#include <QString>
#include <array>

namespace kv {

class Database;

// The up to five prices of one item, as the price window offers them.
struct PriceChoice
{
    static constexpr int Count = 5;

    QString item;
    std::array<QString, Count> description; // [0] is price 1; empty: not offered
    std::array<Money, Count> price;         // 0 where the stored text is not a number

    // Description + "  $" + the price with two decimals; empty when not offered.
    QString caption(int index) const;
};

// The prices of the Items row named item; no row gives five empty descriptions.
PriceChoice ReadPriceChoice(Database& database, const QString& item);

} // namespace kv
