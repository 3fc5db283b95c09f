#pragma once

#include <QDate>
#include <QString>

namespace kv {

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
