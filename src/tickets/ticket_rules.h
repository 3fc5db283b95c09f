#pragma once

#include "core/decimal.h"
#include "ticket_form.h"

#include <QString>
#include <optional>

namespace kv {

struct SettingsRecord;

// A number typed into a weight or price box, read the system locale's way (C
// notation is accepted too). Throws ConversionError otherwise.
Decimal NumberFromBox(const QString& text);

// A number from a setting or a register's text, read the default locale's way
// as settings read theirs; nothing when it is not one.
std::optional<Decimal> NumberFromSetting(const QString& text);

// A weight or amount formatted with a C format ("%0.0f", "%0.2f"), rounded as
// printf rounds the nearest double.
QString FormatNumber(const QString& format, Decimal value);

// Gross minus tare in the weight format; nothing when either box is empty.
// Throws ConversionError for a box that is not a number.
QString NetText(const QString& gross, const QString& tare, const QString& weightFormat);

// The price box for a net and a price per unit: symbol, a blank, "%0.2f".
QString PriceText(const QString& currencySymbol, const QString& net, const QString& pricePerUnit);

// The weight the scale sent as the indicator meant it, for a weight box: no
// "+" sign, no leading zeros and no trailing decimal point ("+0032000" and
// "32000." are "32000"); decimals as sent. A text that is not a number comes
// back trimmed, to fail where a number is needed.
QString LiveWeightText(const QString& latest);

// The amount in a price box: its text without the currency symbol in front,
// when it has one (a price typed without the symbol is kept whole).
QString PriceAmount(const QString& priceBox, const QString& currencySymbol);

// The form with the prices its pricing mode stores and prints: no price without
// pricing, the price per ticket setting in that mode, else the boxes as they are.
TicketForm WithModePrices(TicketForm form, const SettingsRecord& settings);

// The first check of "Accept/Print" that the form fails, as the message the
// operator sees; empty when every check passes. A weight below zero counts
// as no weight on the scale; pricing per unit needs a price above zero.
QString AcceptProblem(const TicketForm& form, bool liveToTare, bool directionChosen,
                      const SettingsRecord& settings);

// Why the form cannot be stored as a true weighing, whichever button saves it:
// a weight below zero, a complete weighing whose weight on the scale is on the
// wrong side of the other weight, or a weight or price too long for its column
// or too large for the ticket. Empty when it can be stored; the prices are read
// as WithModePrices leaves them. Throws ConversionError for a weight that is not
// a number.
QString SaveProblem(const TicketForm& form, bool liveToTare, const SettingsRecord& settings);

// Why a live weight cannot be taken now, as the operator reads it; empty when
// it can (weighing by hand, or a scale that confirmed its weight lately).
QString LiveWeightProblem(bool manualWeighing, bool weightConfirmed);

} // namespace kv
