#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace kv {

// A weight or an amount as a ticket or a sale stores it, read with the
// locale's decimal separator. Nothing when the text is not a number.
std::optional<double> ReadNumber(const QString& text);

// The same for figures a report cannot do without: an empty text counts 0 (an
// open ticket has no second weight yet, a ticket without a price no price),
// anything else that is not a number stops the report with a ConversionError
// naming where it was found.
double RequireNumber(const QString& text, const QString& where);

// "%0.2f"
QString FormatAmount(double value);
// The weight format of the units: two decimals for tonnes and tons, none otherwise.
QString FormatWeight(double value, const QString& units);
// "yyyymmdd" as "dd/mm/yy".
QString ShortTicketDate(const QString& yyyymmdd);
// The date as the titles show it: the locale's short date format.
QString TitleDate(const QDate& date);
// "yyyymmdd", the form dates are stored and compared in.
QString StoredDate(const QDate& date);

} // namespace kv
