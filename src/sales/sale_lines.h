#pragma once

#include "core/decimal.h"

#include <QString>
#include <array>

namespace kv {

struct SaleLine
{
    QString Item; // empty marks a free line
    QString PriceType;
    Decimal Price;
};

// The sale being built at the counter: a fixed table of lines filled from the
// first. Whoever starts a sale owns one and hands it to the hotkey window and
// the checkout.
class SaleLineTable final
{
public:
    static constexpr int Capacity = 100;

    // Every line free: texts empty, prices 0.
    void clear();
    // Fills the first free line with the price rounded to cents; false (and nothing added) when
    // every line is in use.
    bool add(const QString& item, const QString& priceType, Decimal price);
    // Lines used from the first one on, up to the first free one.
    int usedCount() const;
    bool isUsed(int index) const { return !m_lines.at(index).Item.isEmpty(); }
    const SaleLine& at(int index) const { return m_lines.at(index); }

private:
    std::array<SaleLine, Capacity> m_lines;
};

} // namespace kv
