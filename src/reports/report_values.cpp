#include "report_values.h"

#include "config/settings.h"
#include "core/shared_state.h"

#include <QLocale>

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

QString TitleDate(const QDate& date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString StoredDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace kv
