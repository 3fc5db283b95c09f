/*
 * Turns a vessel's stock and its capacity setting text into the fill level for its sight tube, and
 * formats numbers for showing. VesselLevel::of checks the stock first and the capacity second, and
 * only then works out the percent and the pixel row where the fill starts; fillRect turns that row
 * into the area to paint.
 */
#include "vessel_level.h"

#include "config/settings.h"
#include "core/rounding.h"

#include <QLocale>
#include <cmath>

namespace kv {

VesselLevel VesselLevel::of(double stock, const QString& capacityText)
{
    VesselLevel level;
    if (!std::isfinite(stock)) {
        level.problem = QStringLiteral("the stock \"%1\" is not a number that can be shown")
                            .arg(GeneralNumber(stock));
        return level;
    }
    if (stock <= 0) {
        return level;
    }
    level.drawn = true;
    level.figure = GeneralNumber(stock);
    const std::optional<double> capacity = NumberFromText(capacityText);
    if (!capacity || !std::isfinite(*capacity) || *capacity <= 0) {
        level.problem = QStringLiteral("the capacity \"%1\" is not a number above 0")
                            .arg(capacityText.left(40));
        return level;
    }
    // Kept in floating point until it lies within the tube: a share far above
    // the capacity must not overflow on its way to a whole percent.
    const double share = std::min(stock / *capacity * 100.0, 100.0);
    level.percent = RoundHalfEven(share);
    // Example: a stock of 90 with a capacity of 300 gives 30 %, and 70 * 2.66 = 186.2 rounds to
    // 186, so top is 262; 100 % gives 76 and 0 % gives 342.
    level.top = RoundHalfEven((100 - level.percent) * 2.66) + TubeTop;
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
