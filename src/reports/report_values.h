#pragma once

#include "core/decimal.h"

#include <QDate>
#include <QString>

namespace kv {

// "%0.2f", halves rounded away from zero.
QString FormatAmount(Decimal value);
// The weight format of the units: two decimals for tonnes and tons, none
// otherwise; halves rounded away from zero.
QString FormatWeight(Decimal value, const QString& units);
// "yyyymmdd" as "dd/mm/yy".
QString ShortTicketDate(const QString& yyyymmdd);
// "yyyymmdd" as "yyyy-mm-dd", the form spreadsheets read as a date; any other
// text as it is.
QString IsoTicketDate(const QString& yyyymmdd);
// A figure for a CSV file: the shortest decimals that give the value back,
// a point for the decimals, no grouping, no exponent.
QString FormatFigure(Decimal value);
// A CSV heading of a money column, naming the currency: "Value ($)".
QString MoneyHeading(const QString& heading);
// The date as the titles show it: the locale's short date format.
QString TitleDate(const QDate& date);
// "yyyymmdd", the form dates are stored and compared in.
QString StoredDate(const QDate& date);

} // namespace kv
