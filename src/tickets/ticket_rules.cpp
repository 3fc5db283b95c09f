/*
 * Turns the text of a ticket form's weight and price boxes into decimals and back, and decides
 * whether the form may be accepted or stored. NetText, PriceText and LiveWeightText build box
 * text. WithModePrices rewrites the price boxes for the pricing mode in the settings, and
 * SaveProblem checks prices only after that rewrite. AcceptProblem and SaveProblem return the
 * first failing check as an operator message, empty when none fails. Weights are read through
 * NumberFromBox, which throws ConversionError, so an unreadable weight ends a check with a throw
 * instead of a message.
 */
#include "ticket_rules.h"

#include "config/settings.h"
#include "core/errors.h"
#include "core/locale_decimal_reader.h"
#include "core/text_helpers.h"
#include "registers/column_width.h"
#include "ticket_form.h"
#include "ticket_kinds.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <tuple>

namespace kv {

namespace {

const QString PricePerTonne = QStringLiteral("PricePerTonne");

// Width of a column of the Tickets register; SaveProblem compares each box's character count
// against it.
int ticketColumnWidth(const QString& column)
{
    return ColumnWidth(QStringLiteral("Tickets"), column);
}

// Unlike NumberFromBox this gives nothing instead of throwing, so callers treat an unreadable
// price as zero through value_or.
std::optional<Decimal> amountOf(const QString& text)
{
    return LocaleDecimalReader::forBoxes().read(text);
}

// Prices from a million up do not fit the ticket's price column.
constexpr Decimal LargestPrice = Decimal::fromMillionths(1'000'000 * Decimal::Scale);

// Appended to every SaveProblem message, starting on its own line.
const QString NothingStored = QStringLiteral("\nNothing was stored.");

} // namespace

Decimal NumberFromBox(const QString& text)
{
    if (const std::optional<Decimal> value = LocaleDecimalReader::forBoxes().read(text)) {
        return *value;
    }
    throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

std::optional<Decimal> NumberFromSetting(const QString& text)
{
    return LocaleDecimalReader::forSettings().read(text);
}

QString FormatNumber(const QString& format, Decimal value)
{
    return value.formatAsDouble(format);
}

QString NetText(const QString& gross, const QString& tare, const QString& weightFormat)
{
    // An empty box gives an empty net instead of a throw; a filled box that is not a number still
    // throws.
    if (gross.isEmpty() || tare.isEmpty()) {
        return {};
    }
    return FormatNumber(weightFormat, NumberFromBox(gross) - NumberFromBox(tare));
}

QString PriceText(const QString& currencySymbol, const QString& net, const QString& pricePerUnit)
{
    // A net of 12.5 at 3 per unit gives the symbol, a blank and "37.50"; both boxes must be
    // numbers or NumberFromBox throws.
    return currencySymbol + QLatin1Char(' ') +
           FormatNumber(QStringLiteral("%0.2f"),
                        NumberFromBox(net).times(NumberFromBox(pricePerUnit)));
}

QString LiveWeightText(const QString& latest)
{
    // Optional sign, digits, then an optional point with digits; capture 2 is the whole part,
    // capture 3 the fraction.
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QString trimmed = latest.trimmed();
    const QRegularExpressionMatch match = number.match(trimmed);
    QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    // "+" or "." matches with no digits at all, so it comes back trimmed like any other
    // non-number.
    if (!match.hasMatch() || (whole.isEmpty() && fraction.isEmpty())) {
        return trimmed;
    }
    // Zeros go from the front but one digit stays: "0007" becomes "7", "000" becomes "0".
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) {
        whole.remove(0, 1);
    }
    // ".5" becomes "0.5"; "32000." has an empty fraction, so its point is dropped.
    QString text = whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!fraction.isEmpty()) {
        text += QLatin1Char('.') + fraction;
    }
    static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
    // A minus is kept only when some digit is not zero, so "-0.00" comes back as "0.00"; a plus is
    // always dropped.
    const bool zero = !text.contains(nonZero);
    if (match.captured(1) == QLatin1String("-") && !zero) {
        text.prepend(QLatin1Char('-'));
    }
    return text;
}

QString PriceAmount(const QString& priceBox, const QString& currencySymbol)
{
    // An empty symbol would match every box, so it is ruled out first; only a leading symbol is
    // removed, and the blank after it stays.
    if (!currencySymbol.isEmpty() && priceBox.startsWith(currencySymbol)) {
        return priceBox.mid(currencySymbol.size());
    }
    return priceBox;
}

TicketForm WithModePrices(TicketForm form, const SettingsRecord& settings)
{
    // No pricing mode empties both price boxes; PricePerTicket writes the setting with the symbol
    // and no blank, an unreadable setting giving "0.00"; any other mode leaves the form unchanged.
    if (settings.PricingMode.isEmpty()) {
        form.pricePerUnit.clear();
        form.priceBox.clear();
    } else if (settings.PricingMode == QLatin1String("PricePerTicket")) {
        form.priceBox =
            settings.CurrencySymbol +
            FormatNumber(QStringLiteral("%0.2f"),
                         NumberFromSetting(settings.PricePerTicket).value_or(Decimal()));
    }
    return form;
}

QString AcceptProblem(const TicketForm& form, bool liveToTare, bool directionChosen,
                      const SettingsRecord& settings)
{
    // Checks run in this order and the first failure wins, so a form missing a weight never
    // reaches the price or direction checks.
    if (form.gross.isEmpty() || form.tare.isEmpty()) {
        return QStringLiteral("Gross or Tare Weight not Registered");
    }
    // Gross must always be above zero; tare only when the live weight goes to the tare box.
    if (NumberFromBox(form.gross) <= Decimal() ||
        (liveToTare && NumberFromBox(form.tare) <= Decimal())) {
        return QStringLiteral("No Weight on Scale");
    }
    // Only per-tonne pricing needs a price: an empty or unreadable price counts as zero and fails.
    if (settings.PricingMode == PricePerTonne &&
        amountOf(PriceAmount(form.priceBox, settings.CurrencySymbol)).value_or(Decimal()) <=
            Decimal()) {
        return QStringLiteral("No Product Selected or No Price To Pay");
    }
    if (settings.StockLevelControl && !directionChosen) {
        return QStringLiteral("Direction In OR Out must be selected");
    }
    return {};
}

QString SaveProblem(const TicketForm& form, bool liveToTare, const SettingsRecord& settings)
{
    // A tare-only or gross-only weighing holds one weight, so the order check below skips it; a
    // cycle weighing stores its gross as the first weight.
    const bool single =
        form.weighType == WeighTypes::TareOnly || form.weighType == WeighTypes::GrossOnly;
    const bool firstPass = form.weighType == WeighTypes::CycleWeigh;
    // A blank box means no weight and skips its checks; any other text must be a number or
    // NumberFromBox throws.
    const std::optional<Decimal> gross =
        form.gross.trimmed().isEmpty() ? std::nullopt : std::optional(NumberFromBox(form.gross));
    const std::optional<Decimal> tare =
        form.tare.trimmed().isEmpty() ? std::nullopt : std::optional(NumberFromBox(form.tare));
    for (const auto& [field, weight, text] :
         {std::tuple{"Gross", gross, form.gross}, std::tuple{"Tare", tare, form.tare}}) {
        if (weight && *weight < Decimal()) {
            return QStringLiteral("%1 %2 is below zero: a ticket holds no weight below zero.")
                       .arg(QLatin1String(field), text.trimmed()) +
                   NothingStored;
        }
    }
    // The message names the box holding the live weight: with liveToTare, tare 1200 against gross
    // 1000 reads "The weight on the scale (1200) is above the first weight (1000)."
    if (!single && gross && tare && *gross < *tare) {
        return (liveToTare ? QStringLiteral("The weight on the scale (%1) is above the first "
                                            "weight (%2).")
                                 .arg(form.tare.trimmed(), form.gross.trimmed())
                           : QStringLiteral("The weight on the scale (%1) is below the stored "
                                            "tare (%2).")
                                 .arg(form.gross.trimmed(), form.tare.trimmed())) +
               NothingStored;
    }

    // Prices are checked as they will be stored, so in PricePerTicket mode the setting is
    // measured, not the typed box.
    const TicketForm priced = WithModePrices(form, settings);
    const QString amount = PriceAmount(priced.priceBox, settings.CurrencySymbol);
    // An unreadable amount counts as zero and passes; 1000000.00 fails.
    if (amountOf(amount).value_or(Decimal()) >= LargestPrice) {
        return QStringLiteral("Price To Pay %1 is too large: a ticket takes prices below "
                              "1,000,000.")
                   .arg(amount.trimmed()) +
               NothingStored;
    }
    // For a cycle weighing the tare goes to TARE only; otherwise it must fit both TARE and
    // FIRSTWGT, so the narrower of the two limits it.
    const int tareWidth = firstPass ? ticketColumnWidth(QStringLiteral("TARE"))
                                    : std::min(ticketColumnWidth(QStringLiteral("TARE")),
                                               ticketColumnWidth(QStringLiteral("FIRSTWGT")));
    const struct
    {
        const char* field;
        QString text;
        int width;
    } columns[] = {
        {"Gross", form.gross,
         ticketColumnWidth(firstPass ? QStringLiteral("FIRSTWGT") : QStringLiteral("SECONDWGT"))},
        {"Tare", form.tare, tareWidth},
        {"Net", form.net, ticketColumnWidth(QStringLiteral("NET"))},
        {"Price / Unit", priced.pricePerUnit, ticketColumnWidth(QStringLiteral("PRICEPT"))},
        {"Price To Pay", amount, ticketColumnWidth(QStringLiteral("PRICETOPAY"))},
    };
    // Texts are measured untrimmed and in the listed order: with a width of 8, "12345.678" (9
    // characters) fails and stops the checks.
    for (const auto& column : columns) {
        if (column.text.size() > column.width) {
            return QStringLiteral("%1 \"%2\" does not fit on the ticket, which holds %3 "
                                  "characters there.")
                       .arg(QLatin1String(column.field), column.text)
                       .arg(column.width) +
                   NothingStored;
        }
    }
    return {};
}

QString LiveWeightProblem(bool manualWeighing, bool weightConfirmed)
{
    // Either weighing by hand or a confirmed scale weight lifts the block.
    if (manualWeighing || weightConfirmed) {
        return {};
    }
    return QStringLiteral("Scale not answering: no weight received for 3 seconds.\n"
                          "Check the scale and its cable, or tick Manual Weighing.");
}

} // namespace kv
