/*
 * Turns decimals and stored date texts into the texts that report lines, titles and CSV records
 * show.
 */
#include "report_values.h"

#include "config/settings.h"
#include "core/shared_state.h"

#include <QLocale>
#include <algorithm>

namespace kv {

QString FormatAmount(Decimal value)
{
    return value.format(2);
}

QString FormatWeight(Decimal value, const QString& units)
{
    // Two decimals only when WeightFormatFor gives "%0.2f" for the units; any other format prints
    // whole numbers.
    return value.format(WeightFormatFor(units) == QLatin1String("%0.2f") ? 2 : 0);
}

QString ShortTicketDate(const QString& yyyymmdd)
{
    // Characters 6-7 give the day, 4-5 the month and 2-3 the year.
    return yyyymmdd.mid(6, 2) + QLatin1Char('/') + yyyymmdd.mid(4, 2) + QLatin1Char('/') +
           yyyymmdd.mid(2, 2);
}

QString IsoTicketDate(const QString& yyyymmdd)
{
    const bool digits =
        yyyymmdd.size() == 8 && std::all_of(yyyymmdd.cbegin(), yyyymmdd.cend(),
                                            [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits) {
        return yyyymmdd;
    }
    return yyyymmdd.left(4) + QLatin1Char('-') + yyyymmdd.mid(4, 2) + QLatin1Char('-') +
           yyyymmdd.mid(6, 2);
}

QString FormatFigure(Decimal value)
{
    return value.shortestText();
}

QString MoneyHeading(const QString& heading)
{
    // With no currency symbol set the heading stays bare.
    return Settings.CurrencySymbol.isEmpty()
               ? heading
               : heading + QStringLiteral(" (") + Settings.CurrencySymbol + QLatin1Char(')');
}

QString TitleDate(const QDate& date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString StoredDate(const QDate& date)
{
    // Capital MM is the month in Qt's format; lower mm would be minutes.
    return date.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace kv
