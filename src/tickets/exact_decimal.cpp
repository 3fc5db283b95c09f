/*
 * Holds decimal amounts as whole millionths in a qint64, so arithmetic and printing avoid binary
 * rounding. parse reads signed decimal text, rounding half up at the seventh fraction digit;
 * scaled multiplies by a fraction and throws an Error on overflow. format rounds to up to six
 * decimals and pads; its printf-style overload formats "%0W.Df" itself and hands any other single
 * float conversion to asprintf through a double.
 */
#include "exact_decimal.h"

#include "core/errors.h"

#include <QRegularExpression>
#include <QtNumeric>

namespace kv {

namespace {

// Rounds half away from zero for a positive divisor: (25, 10) gives 3 and (-25, 10) gives -3.
qint64 divideRounded(qint64 value, qint64 divisor)
{
    const qint64 half = divisor / 2;
    return value >= 0 ? (value + half) / divisor : -((-value + half) / divisor);
}

} // namespace

std::optional<ExactDecimal> ExactDecimal::parse(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch match = number.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QString whole = match.captured(2);
    QString fraction = match.captured(3);
    // Rejects text such as "", "+", "." and "-." that matches the pattern but holds no digits.
    if (whole.isEmpty() && fraction.isEmpty()) {
        return std::nullopt;
    }
    // Beyond this a qint64 of millionths overflows.
    if (whole.size() > 12) {
        return std::nullopt;
    }
    qint64 millionths = whole.isEmpty() ? 0 : whole.toLongLong() * Scale;
    // Only the seventh digit decides: "0.1234565" gives 123456 + 1 = 123457 millionths, and later
    // digits are ignored.
    const bool roundUp = fraction.size() > 6 && fraction.at(6) >= QLatin1Char('5');
    // Short fractions are padded on the right, so ".5" becomes 500000.
    fraction = fraction.left(6).leftJustified(6, QLatin1Char('0'));
    millionths += fraction.toLongLong() + (roundUp ? 1 : 0);
    // The sign is applied last, so rounding works on the magnitude: "-0.0000005" gives -1.
    if (match.captured(1) == QLatin1String("-")) {
        millionths = -millionths;
    }
    return fromMillionths(millionths);
}

ExactDecimal ExactDecimal::scaled(qint64 numerator, qint64 denominator) const
{
    // value = whole * denominator + rest, so the product with the numerator never
    // has to hold value * numerator: the largest price (12 digits) times 11 would
    // not fit in 64 bits.
    const qint64 whole = m_millionths / denominator;
    // C++ % truncates toward zero, so rest carries the value's sign; 1000005 scaled by 11/10 gives
    // whole 100000, rest 5, and 1100000 + divideRounded(55, 10) = 1100006.
    const qint64 rest = m_millionths % denominator;
    qint64 wholePart = 0;
    qint64 restPart = 0;
    qint64 result = 0;
    if (qMulOverflow(whole, numerator, &wholePart) || qMulOverflow(rest, numerator, &restPart) ||
        qAddOverflow(wholePart, divideRounded(restPart, denominator), &result)) {
        throw Error(QStringLiteral("The amount %1 is too large.").arg(format(2)));
    }
    return fromMillionths(result);
}

QString ExactDecimal::format(int decimals, int width, bool zeroPad) const
{
    decimals = qBound(0, decimals, 6);
    qint64 divisor = 1;
    for (int k = decimals; k < 6; ++k) {
        divisor *= 10;
    }
    // For 1234567 millionths with 2 decimals: divisor 10000, rounded 123, unit 100, digits "1.23".
    const qint64 rounded = divideRounded(m_millionths, divisor);
    const bool negative = rounded < 0;
    const qint64 magnitude = negative ? -rounded : rounded;
    qint64 unit = 1;
    for (int k = 0; k < decimals; ++k) {
        unit *= 10;
    }
    QString digits = QString::number(magnitude / unit);
    if (decimals > 0) {
        digits += QLatin1Char('.') +
                  QString::number(magnitude % unit).rightJustified(decimals, QLatin1Char('0'));
    }
    const QString sign = negative ? QStringLiteral("-") : QString();
    const qsizetype missing = width - sign.size() - digits.size();
    // width counts the sign and the point; a number already as wide or wider comes back unpadded.
    if (missing <= 0) {
        return sign + digits;
    }
    // Zeros go after the sign and spaces before it: -7.50 in width 7 gives "-007.50" or "  -7.50".
    return zeroPad ? sign + QString(missing, QLatin1Char('0')) + digits
                   : QString(missing, QLatin1Char(' ')) + sign + digits;
}

QString ExactDecimal::format(const QString& printfFormat) const
{
    // Takes only "%[0][width].Df", such as "%08.2f" for width 8, two decimals and zero padding,
    // which is formatted from the millionths without a double.
    static const QRegularExpression fixed(QStringLiteral("^%(0?)(\\d*)\\.(\\d)f$"));
    const QRegularExpressionMatch match = fixed.match(printfFormat);
    if (!match.hasMatch()) {
        // Only a single floating-point conversion may reach printf.
        static const QRegularExpression anyFloat(
            QStringLiteral("^%[-+ 0#]*\\d*(?:\\.\\d+)?[fFeEgG]$"));
        if (!anyFloat.match(printfFormat).hasMatch()) {
            throw Error(QStringLiteral("\"%1\" is not a number format.").arg(printfFormat));
        }
        return QString::asprintf(printfFormat.toLatin1().constData(),
                                 static_cast<double>(m_millionths) / Scale);
    }
    return format(match.captured(3).toInt(), match.captured(2).toInt(),
                  !match.captured(1).isEmpty());
}

} // namespace kv
