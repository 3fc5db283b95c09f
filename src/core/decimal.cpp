/*
 * Keeps money and weights as a 64-bit count of millionths. Several parsers turn text into a
 * Decimal. Addition, subtraction and scaling check for overflow and throw Error instead of
 * wrapping. format() writes the value back with up to Places decimals. Every rounding, whether in
 * parsing, scaling or formatting, takes halves away from zero, either through divideRounded or
 * through the first dropped digit.
 */
#include "decimal.h"

#include "errors.h"

#include <QLocale>
#include <QRegularExpression>
#include <QtNumeric>
#include <algorithm>

namespace kv {

namespace {

qint64 divideRounded(qint64 value, qint64 divisor)
{
    // Halves go away from zero: divideRounded(25, 10) is 3 and divideRounded(-25, 10) is -3. The
    // magnitude is what gets divided, so C++'s truncation toward zero does not treat negatives
    // differently.
    const qint64 half = divisor / 2;
    return value >= 0 ? (value + half) / divisor : -((-value + half) / divisor);
}

constexpr qint64 powerOfTen(int exponent)
{
    qint64 power = 1;
    for (int k = 0; k < exponent; ++k) {
        power *= 10;
    }
    return power;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// For a character already known to be an ASCII digit; QChar::digitValue's
// Unicode lookup costs more than the rest of reading a figure.
int asciiDigit(QChar c)
{
    return c.unicode() - u'0';
}

// Whole and fraction digits (ASCII) kept to `decimals` places: the first digit
// dropped decides the rounding, away from zero.
std::optional<Decimal> fromDigits(bool negative, QStringView whole, QStringView fraction,
                                  int decimals)
{
    // Longer whole parts are refused before any digit is accumulated into kept; leading zeros
    // count toward the limit.
    if (whole.size() > Decimal::MaxWholeDigits) {
        return std::nullopt;
    }
    qint64 kept = 0;
    for (const QChar c : whole) {
        kept = kept * 10 + asciiDigit(c);
    }
    for (qsizetype k = 0; k < decimals; ++k) {
        kept = kept * 10 + (k < fraction.size() ? asciiDigit(fraction[k]) : 0);
    }
    // For "1.23456789" at 4 decimals, kept is 12345, the dropped 6 makes it 12346, and times 100
    // that becomes 1234600 millionths.
    if (fraction.size() > decimals && asciiDigit(fraction[decimals]) >= 5) {
        ++kept;
    }
    const qint64 millionths = kept * powerOfTen(Decimal::Places - decimals);
    return Decimal::fromMillionths(negative ? -millionths : millionths);
}

// Sign, digits and one decimal separator (any of `points`), blanks around.
std::optional<Decimal> parsePlain(const QString& text, const QString& points, int decimals)
{
    const QString trimmed = text.trimmed();
    qsizetype pos = 0;
    bool negative = false;
    if (!trimmed.isEmpty() && (trimmed[0] == QLatin1Char('-') || trimmed[0] == QLatin1Char('+'))) {
        negative = trimmed[0] == QLatin1Char('-');
        ++pos;
    }
    qsizetype point = -1;
    for (qsizetype k = pos; k < trimmed.size(); ++k) {
        // Only the first separator is taken; a second one fails the digit test, so "1.2.3" is
        // refused. A sign after the start is refused the same way.
        if (points.contains(trimmed[k]) && point < 0) {
            point = k;
        } else if (!isAsciiDigit(trimmed[k])) {
            return std::nullopt;
        }
    }
    const QStringView body = QStringView(trimmed).mid(pos);
    const QStringView whole = point < 0 ? body : body.left(point - pos);
    const QStringView fraction = point < 0 ? QStringView() : body.mid(point - pos + 1);
    // A bare sign, a lone separator or blank text has no digits and gives nothing, while "-.5" and
    // "7." are accepted.
    if (whole.isEmpty() && fraction.isEmpty()) {
        return std::nullopt;
    }
    return fromDigits(negative, whole, fraction, decimals);
}

} // namespace

std::optional<Decimal> Decimal::parse(const QString& text)
{
    return parsePlain(text, QStringLiteral("."), Places);
}

std::optional<Decimal> Decimal::parseAmount(const QString& text)
{
    // Accepts '.' and the first character of the current locale's decimal point, keeping four
    // places. In a comma locale, "12,34567" therefore reads as 12.3457.
    const QString localePoint = QLocale().decimalPoint();
    const QString points =
        QStringLiteral(".") + (localePoint.isEmpty() ? QString() : localePoint.left(1));
    return parsePlain(text, points, 4);
}

std::optional<Decimal> Decimal::parseDigitsIn(const QString& text)
{
    QString number;
    for (const QChar c : text) {
        // Everything except digits and '.' is dropped, so "$1,234.50" reads as 1234.5, and a comma
        // never acts as a separator here.
        if (c.isDigit() || c == QLatin1Char('.')) {
            number += c;
        }
    }
    return parseAmount(number);
}

std::optional<Decimal> Decimal::parseScientific(QStringView text)
{
    // Read without building any string: reports read millions of these.
    text = text.trimmed();
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    const qsizetype wholeStart = pos;
    while (pos < text.size() && isAsciiDigit(text[pos])) {
        ++pos;
    }
    const qsizetype wholeEnd = pos;
    qsizetype fractionStart = pos;
    qsizetype fractionEnd = pos;
    if (pos < text.size() && text[pos] == u'.') {
        fractionStart = ++pos;
        while (pos < text.size() && isAsciiDigit(text[pos])) {
            ++pos;
        }
        fractionEnd = pos;
    }
    const qsizetype digitCount = (wholeEnd - wholeStart) + (fractionEnd - fractionStart);
    // A mantissa with no digit, such as ".e5", is refused.
    if (digitCount == 0) {
        return std::nullopt;
    }
    int exponent = 0;
    if (pos < text.size() && (text[pos] == u'e' || text[pos] == u'E')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) {
            negativeExponent = text[pos] == u'-';
            ++pos;
        }
        const qsizetype exponentStart = pos;
        // At most four exponent digits are read; a fifth leaves text unread, and the end check
        // refuses it.
        while (pos < text.size() && isAsciiDigit(text[pos]) && pos - exponentStart < 4) {
            exponent = exponent * 10 + asciiDigit(text[pos]);
            ++pos;
        }
        if (pos == exponentStart) {
            return std::nullopt;
        }
        exponent = negativeExponent ? -exponent : exponent;
    }
    if (pos != text.size()) {
        return std::nullopt;
    }

    // Digit i of the mantissa stands left of the point moved by the exponent
    // when i < point, else at decimal place i - point + 1.
    const auto digitAt = [&](qsizetype i) {
        const qsizetype wholeDigits = wholeEnd - wholeStart;
        return i < wholeDigits ? asciiDigit(text[wholeStart + i])
                               : asciiDigit(text[fractionStart + i - wholeDigits]);
    };
    // point counts the mantissa digits that sit left of the decimal point once the exponent has
    // moved it; it may be negative or larger than digitCount.
    const qsizetype point = (wholeEnd - wholeStart) + exponent;
    qsizetype firstSignificant = 0;
    while (firstSignificant < digitCount && digitAt(firstSignificant) == 0) {
        ++firstSignificant;
    }
    // An all-zero mantissa is zero whatever the exponent, so "0e9999" cannot overflow.
    if (firstSignificant == digitCount) {
        return Decimal();
    }
    // More significant digits left of the point than MaxWholeDigits would not fit, so the text
    // gives nothing.
    if (point - firstSignificant > MaxWholeDigits) {
        return std::nullopt;
    }
    qint64 kept = 0; // in millionths
    // For "1.5e2", digitCount is 2 and point is 3. The loop keeps 15, the zero-fill below
    // multiplies by 10 seven times to reach 150000000 millionths, and there is no rounding digit.
    for (qsizetype i = firstSignificant; i < digitCount && i - point < Places; ++i) {
        kept = kept * 10 + digitAt(i);
    }
    // Places not reached by the digits are zeros.
    const qsizetype keptUpTo = std::min<qsizetype>(digitCount, point + Places);
    for (qsizetype i = keptUpTo; i < point + Places; ++i) {
        kept *= 10;
    }
    const qsizetype roundingDigit = point + Places;
    // The digit just past the last kept place rounds half away from zero. A negative roundingDigit
    // means every digit lies below a millionth, and the value stays zero.
    if (roundingDigit >= 0 && roundingDigit < digitCount && digitAt(roundingDigit) >= 5) {
        ++kept;
    }
    return fromMillionths(negative ? -kept : kept);
}

qint64 Decimal::cents() const
{
    // 1.234567, held as 1234567, gives 123 cents.
    return divideRounded(m_millionths, 10'000);
}

Decimal Decimal::roundedTo(int decimals) const
{
    // roundedTo(2) on 1.234567 uses unit 10000 and gives 1.23; decimals outside 0..Places are
    // clamped.
    const qint64 unit = powerOfTen(Places - qBound(0, decimals, Places));
    return fromMillionths(divideRounded(m_millionths, unit) * unit);
}

Decimal Decimal::operator+(Decimal other) const
{
    qint64 sum = 0;
    if (qAddOverflow(m_millionths, other.m_millionths, &sum)) {
        // The message shows this operand, not the other one.
        throw Error(QStringLiteral("The amount %1 is too large.").arg(format(2)));
    }
    return fromMillionths(sum);
}

Decimal Decimal::operator-(Decimal other) const
{
    qint64 difference = 0;
    if (qSubOverflow(m_millionths, other.m_millionths, &difference)) {
        throw Error(QStringLiteral("The amount %1 is too large.").arg(format(2)));
    }
    return fromMillionths(difference);
}

Decimal Decimal::scaled(qint64 numerator, qint64 denominator, int decimals) const
{
    // A negative denominator hands its sign to the numerator, which keeps divisor positive for /
    // and %.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const qint64 unit = powerOfTen(Places - qBound(0, decimals, Places));
    // value = whole * divisor + rest, so the product with the numerator never
    // has to hold value * numerator: the largest price (12 digits) times 11 would
    // not fit in 64 bits.
    qint64 divisor = 0;
    qint64 wholePart = 0;
    qint64 restPart = 0;
    qint64 units = 0;
    qint64 result = 0;
    // A zero denominator throws the same Error as an overflow. For 10.00 times 1/3 at 2 decimals,
    // divisor is 30000, the whole part is 333, and the rest of 10000 rounds to 0, so the result is
    // 3.33.
    if (denominator == 0 || qMulOverflow(denominator, unit, &divisor) ||
        qMulOverflow(m_millionths / divisor, numerator, &wholePart) ||
        qMulOverflow(m_millionths % divisor, numerator, &restPart) ||
        qAddOverflow(wholePart, divideRounded(restPart, divisor), &units) ||
        qMulOverflow(units, unit, &result)) {
        throw Error(QStringLiteral("The amount %1 is too large.").arg(format(2)));
    }
    return fromMillionths(result);
}

QString Decimal::format(int decimals, int width, bool zeroPad) const
{
    decimals = qBound(0, decimals, Places);
    // For -1.005 at 2 decimals the rounded count is -101. Magnitude 101 gives "1.01", and the sign
    // is added back to make "-1.01".
    const qint64 rounded = divideRounded(m_millionths, powerOfTen(Places - decimals));
    const bool negative = rounded < 0;
    const qint64 magnitude = negative ? -rounded : rounded;
    const qint64 unit = powerOfTen(decimals);
    QString digits = QString::number(magnitude / unit);
    if (decimals > 0) {
        digits += QLatin1Char('.') +
                  QString::number(magnitude % unit).rightJustified(decimals, QLatin1Char('0'));
    }
    const QString sign = negative ? QStringLiteral("-") : QString();
    const qsizetype missing = width - sign.size() - digits.size();
    if (missing <= 0) {
        return sign + digits;
    }
    // Zero padding goes between the sign and the digits, and spaces go before the sign: width 8
    // gives "-0001.01" or "   -1.01".
    return zeroPad ? sign + QString(missing, QLatin1Char('0')) + digits
                   : QString(missing, QLatin1Char(' ')) + sign + digits;
}

QString Decimal::format(const QString& printfFormat) const
{
    // Only %[0][width].<one digit>f is rendered exactly; for example, "%08.2f" becomes format(2,
    // 8, true), and a precision of 7 to 9 is clamped to Places. Any other format goes through a
    // double.
    static const QRegularExpression fixed(QStringLiteral("^%(0?)(\\d*)\\.(\\d)f$"));
    const QRegularExpressionMatch match = fixed.match(printfFormat);
    if (!match.hasMatch()) {
        return formatAsDouble(printfFormat);
    }
    return format(match.captured(3).toInt(), match.captured(2).toInt(),
                  !match.captured(1).isEmpty());
}

QString Decimal::formatAsDouble(const QString& printfFormat) const
{
    // Only a single floating-point conversion may reach printf.
    static const QRegularExpression anyFloat(QStringLiteral("^%[-+ 0#]*\\d*(?:\\.\\d+)?[fFeEgG]$"));
    if (!anyFloat.match(printfFormat).hasMatch()) {
        throw Error(QStringLiteral("\"%1\" is not a number format.").arg(printfFormat));
    }
    return QString::asprintf(printfFormat.toLatin1().constData(), toDouble());
}

QString Decimal::shortestText() const
{
    // Trailing zeros and then a bare point are removed: "1.500000" becomes "1.5", "10.000000"
    // becomes "10", and zero becomes "0".
    QString text = format(Places);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}

} // namespace kv
