#include "sales_tax.h"

namespace kv {

namespace {

// Amounts keep four decimals until a line or receipt rounds them to cents.
constexpr int AmountDecimals = 4;

} // namespace

Decimal TaxIncludedIn(Decimal amount)
{
    return amount.scaled(1, 11, AmountDecimals);
}

Decimal AmountBeforeTax(Decimal amount)
{
    return amount.scaled(10, 11, AmountDecimals);
}

} // namespace kv
