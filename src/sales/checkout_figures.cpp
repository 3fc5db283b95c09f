#include "checkout_figures.h"

#include "core/errors.h"
#include "money.h"

namespace kv {

namespace {

Money requireAmount(const QString& text, const QString& field)
{
    const std::optional<Money> amount = Money::fromText(text);
    if (!amount) {
        throw ConversionError(
            QStringLiteral("The %1 amount \"%2\" is not a number.").arg(field, text));
    }
    return *amount;
}

} // namespace

std::optional<TaxFigures> TaxFiguresFor(const QString& totalText)
{
    const std::optional<Money> total = Money::fromText(totalText);
    if (!total) {
        return std::nullopt;
    }
    return TaxFigures{total->toText(), TaxIncludedIn(*total).toText(),
                      AmountBeforeTax(*total).toText()};
}

QString TenderAfterButton(const QString& tendered, const QString& caption)
{
    std::optional<Money> amount = Money::fromDigitsIn(caption);
    if (!amount) {
        return tendered;
    }
    if (caption.endsWith(QLatin1Char('c'))) {
        *amount = amount->scaled(1, 100);
    }
    const Money before =
        tendered.isEmpty() ? Money() : requireAmount(tendered, QStringLiteral("tendered"));
    return (before + *amount).toText();
}

QString ChangeFor(const QString& tendered, const QString& total)
{
    const Money paid = requireAmount(tendered, QStringLiteral("tendered"));
    const Money due = requireAmount(total, QStringLiteral("total"));
    return (paid - due).toText();
}

} // namespace kv
