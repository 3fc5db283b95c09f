/*
 * Turns the text of the checkout's amount fields into Decimals and back into text with two
 * decimals. It works out the tax figures of a total, adds a tender button's amount to the tendered
 * field, and gives the change. Fields that are not numbers either yield nothing or throw
 * ConversionError naming the field.
 */
#include "checkout_figures.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "sales_tax.h"

namespace kv {

namespace {

// Throws ConversionError naming the field and quoting its text.
Decimal requireAmount(const QString& text, const QString& field)
{
    const std::optional<Decimal> amount = Decimal::parseAmount(text);
    if (!amount) {
        throw ConversionError(
            QStringLiteral("The %1 amount \"%2\" is not a number.").arg(field, text));
    }
    return *amount;
}

} // namespace

std::optional<TaxFigures> TaxFiguresFor(const QString& totalText)
{
    // The total is formatted again with two decimals, so "12.5" comes back as "12.50".
    const std::optional<Decimal> total = Decimal::parseAmount(totalText);
    if (!total) {
        return std::nullopt;
    }
    return TaxFigures{total->format(2), TaxIncludedIn(*total).format(2),
                      AmountBeforeTax(*total).format(2)};
}

QString TenderAfterButton(const QString& tendered, const QString& caption)
{
    // A caption with no digits leaves the tendered text exactly as it was.
    std::optional<Decimal> amount = Decimal::parseDigitsIn(caption);
    if (!amount) {
        return tendered;
    }
    // A caption ending in "c" is taken as cents, so "50c" adds 0.50, while "$5" adds 5.
    if (caption.endsWith(QLatin1Char('c'))) {
        *amount = amount->scaled(1, 100);
    }
    const Decimal before =
        tendered.isEmpty() ? Decimal() : requireAmount(tendered, QStringLiteral("tendered"));
    // A tendered value of "20.00" followed by "$5" gives "25.00".
    return (before + *amount).format(2);
}

QString ChangeFor(const QString& tendered, const QString& total)
{
    const Decimal paid = requireAmount(tendered, QStringLiteral("tendered"));
    const Decimal due = requireAmount(total, QStringLiteral("total"));
    // The result is negative when less is tendered than is due; callers test it for a leading '-'.
    return (paid - due).format(2);
}

} // namespace kv
