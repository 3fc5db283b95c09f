#pragma once

#include "core/decimal.h"

#include <QString>
#include <array>
#include <optional>

namespace kv {

class Database;

// The up to five prices of one item, as the price window offers them.
struct PriceChoice
{
    static constexpr int Count = 5;

    QString item;
    std::array<QString, Count> description;          // [0] is price 1; empty: not offered
    std::array<QString, Count> storedPrice;          // the price text as the Items row holds it
    std::array<std::optional<Decimal>, Count> price; // nothing where the text is not a number

    // Description + "  $" + the price with two decimals; empty when not offered,
    // and a note instead of the amount when the stored price is not a number.
    QString caption(int index) const;
    // Why price index cannot be sold; empty when it can.
    QString refusal(int index) const;
};

// The prices of the Items row named item; no row gives five empty descriptions.
PriceChoice ReadPriceChoice(Database& database, const QString& item);

} // namespace kv
