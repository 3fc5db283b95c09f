#include "vessel_level.h"

#include "config/settings.h"
#include "core/rounding.h"

#include <QLocale>

namespace kv {

VesselLevel VesselLevel::of(double stock, const QString& capacityText)
{
    VesselLevel level;
    if (stock <= 0) {
        return level;
    }
    const double capacity = NumberFromText(capacityText).value_or(0.0);
    const int percent = capacity == 0 ? 0 : RoundHalfEven(stock / capacity * 100);
    level.drawn = true;
    level.percent = std::min(percent, 100);
    level.top = RoundHalfEven((100 - level.percent) * 2.66) + TubeTop;
    level.figure = GeneralNumber(stock);
    return level;
}

QRect VesselLevel::fillRect(int top)
{
    return QRect(TubeLeft, top, TubeRight - TubeLeft, TubeBottom - top);
}

QString GeneralNumber(double value)
{
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        text = text.toUpper().replace(QStringLiteral("E+"), QStringLiteral("E"));
    }
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

} // namespace kv
