#include "report_values.h"

#include "config/settings.h"
#include "core/shared_state.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <charconv>

namespace kv {

QString FormatAmount(double value)
{
    return QString::asprintf("%0.2f", value);
}

QString FormatWeight(double value, const QString& units)
{
    return WeightFormatFor(units) == QLatin1String("%0.2f") ? QString::asprintf("%0.2f", value)
                                                            : QString::asprintf("%0.0f", value);
}

QString ShortTicketDate(const QString& yyyymmdd)
{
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

QString FormatFigure(double value)
{
    std::array<char, 400> text{};
    const std::to_chars_result end =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return end.ec == std::errc() ? QString::fromLatin1(text.data(), end.ptr - text.data())
                                 : QString::number(value, 'f');
}

QString MoneyHeading(const QString& heading)
{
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
    return date.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace kv
