#pragma once

#include "core/decimal.h"

namespace kv {

// Goods and services tax contained in a tax-inclusive amount: one eleventh,
// to four decimals.
Decimal TaxIncludedIn(Decimal amount);
// The amount before tax, from the unrounded tax: ten elevenths, to four decimals.
Decimal AmountBeforeTax(Decimal amount);

} // namespace kv
