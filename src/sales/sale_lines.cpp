#include "sale_lines.h"

namespace kv {

void SaleLineTable::clear()
{
    m_lines.fill(SaleLine{});
}

bool SaleLineTable::add(const QString& item, const QString& priceType, Decimal price)
{
    for (SaleLine& line : m_lines) {
        if (line.Item.isEmpty()) {
            // Held as the cents the invoice shows, so lines, total, tax and
            // the recorded rows all add up the same amounts.
            line = SaleLine{item, priceType, price.roundedTo(2)};
            return true;
        }
    }
    return false;
}

int SaleLineTable::usedCount() const
{
    int count = 0;
    while (count < Capacity && isUsed(count)) {
        ++count;
    }
    return count;
}

} // namespace kv
