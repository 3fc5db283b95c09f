#pragma once

#include <QString>

namespace kv {

struct SettingsRecord;
struct TicketForm;

// A number typed into a weight or price box, read with the system's decimal
// separator (a plain "." is accepted too). Throws ConversionError otherwise.
double NumberFromBox(const QString& text);

// A weight or amount formatted with a C format ("%0.0f", "%0.2f", "%05.2f").
QString FormatNumber(const QString& format, double value);

// Gross minus tare in the weight format; nothing when either box is empty.
// Throws ConversionError for a box that is not a number.
QString NetText(const QString& gross, const QString& tare, const QString& weightFormat);

// The price box for a net and a price per unit: symbol, a blank, "%0.2f".
QString PriceText(const QString& currencySymbol, const QString& net, const QString& pricePerUnit);

// The first check of "Accept/Print" that the form fails, as the message the
// operator sees; empty when every check passes. A weight below zero counts
// as no weight on the scale.
QString AcceptProblem(const TicketForm& form, bool liveToTare, bool directionChosen,
                      const SettingsRecord& settings);

// Why a live weight cannot be taken now, as the operator reads it; empty when
// it can (weighing by hand, or a scale that confirmed its weight lately).
QString LiveWeightProblem(bool manualWeighing, bool weightConfirmed);

} // namespace kv
