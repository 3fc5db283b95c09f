#pragma once

#include <QString>
#include <optional>

namespace kv {

// The amount fields of the checkout, as texts with two decimals.
struct TaxFigures
{
    QString total;
    QString tax;
    QString beforeTax;
};

// Total, tax (one eleventh) and amount before tax for a typed or summed total;
// nothing when the text is not a number (an empty total among them).
std::optional<TaxFigures> TaxFiguresFor(const QString& totalText);

// The tendered field after a coin or note button: the caption's digits and
// points ("$20", "50c" in cents) added to the field (empty counts as 0).
// Throws ConversionError when the field holds something that is not a number.
QString TenderAfterButton(const QString& tendered, const QString& caption);

// Tendered minus total; throws ConversionError naming the field that is not a number.
QString ChangeFor(const QString& tendered, const QString& total);

} // namespace kv
