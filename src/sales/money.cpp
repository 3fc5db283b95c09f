/*
 * Parses decimal text into ten-thousandths digit by digit and turns units back into two-decimal
 * text. Cents, text output, scaling and both tax helpers round through the one helper below, half
 * away from zero, so a figure rounds the same way wherever it is shown or split. fromDigitsIn only
 * filters its text down to digits and points and then leaves every rule to fromText.
 */
#include "money.h"

#include <QLocale>
#include <limits>

namespace kv {

namespace {

// a / b rounded half away from zero; b > 0.
std::int64_t divideRounded(std::int64_t a, std::int64_t b)
{
    // For an odd b the half is truncated: with b = 11, half is 5, so a = 6 gives (6 + 5) / 11 = 1
    // and a = 5 gives 0.
    const std::int64_t half = b / 2;
    // The magnitude is rounded and the sign put back afterwards: a = -15, b = 10 gives -((15 + 5)
    // / 10) = -2, so -1.5 becomes -2, not -1.
    return a >= 0 ? (a + half) / b : -((-a + half) / b);
}

// Keeps sums of many amounts far from overflow.
constexpr std::int64_t MaxWholeDigits = 12;

} // namespace

std::optional<Money> Money::fromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // Both "." and the locale's separator are accepted, so a second one of either, as in
    // "1,000.50" under a comma locale, is refused rather than read as grouping.
    const QChar localePoint =
        QLocale().decimalPoint().isEmpty() ? QLatin1Char('.') : QLocale().decimalPoint().at(0);
    int pos = 0;
    bool negative = false;
    // A sign counts only as the first character; a lone "-" or "+" has no digits and is refused
    // below.
    if (trimmed[0] == QLatin1Char('-') || trimmed[0] == QLatin1Char('+')) {
        negative = trimmed[0] == QLatin1Char('-');
        ++pos;
    }
    std::int64_t whole = 0;
    int wholeDigits = 0;
    std::int64_t fraction = 0; // in 1e-5, one digit more than kept, for the rounding
    int fractionDigits = 0;
    bool sawPoint = false;
    bool roundUp = false;
    for (; pos < trimmed.size(); ++pos) {
        const QChar c = trimmed[pos];
        if (c == QLatin1Char('.') || c == localePoint) {
            if (sawPoint) {
                return std::nullopt;
            }
            sawPoint = true;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            const int digit = c.digitValue();
            if (!sawPoint) {
                // Twelve whole digits times 10000 stay near 1e16, well inside the range of
                // std::int64_t.
                if (++wholeDigits > MaxWholeDigits) {
                    return std::nullopt;
                }
                whole = whole * 10 + digit;
            } else if (fractionDigits < 4) {
                fraction = fraction * 10 + digit;
                ++fractionDigits;
            } else if (fractionDigits == 4) {
                // Only the fifth decimal decides the rounding; later digits are read but ignored,
                // since fractionDigits stops counting at five.
                roundUp = digit >= 5;
                ++fractionDigits;
            }
        } else {
            return std::nullopt;
        }
    }
    if (wholeDigits == 0 && fractionDigits == 0) {
        return std::nullopt;
    }
    // Pads the fraction to four digits: "1.5" leaves fraction 5, three multiplications make it
    // 5000, and the result is 15000 units.
    for (int d = std::min(fractionDigits, 4); d < 4; ++d) {
        fraction *= 10;
    }
    // The extra unit carries by plain addition: "0.99995" gives 9999 + 1 = 10000 units, exactly
    // 1.00.
    std::int64_t units = whole * UnitsPerWhole + fraction + (roundUp ? 1 : 0);
    return Money(negative ? -units : units);
}

std::optional<Money> Money::fromDigitsIn(const QString& text)
{
    QString number;
    // Signs and any other separators are dropped, so "-5" reads as 5 and "1,50" as 150.
    for (const QChar c : text) {
        if (c.isDigit() || c == QLatin1Char('.')) {
            number += c;
        }
    }
    return fromText(number);
}

std::int64_t Money::cents() const
{
    // Example: 12350 units (1.235) gives (12350 + 50) / 100 = 124 cents.
    return divideRounded(m_units, 100);
}

QString Money::toText() const
{
    const std::int64_t cents = this->cents();
    // The sign is taken from the rounded cents, so -0.004 rounds to 0 cents and shows "0.00"
    // without a minus.
    const std::int64_t magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

Money Money::scaled(std::int64_t numerator, std::int64_t denominator) const
{
    // The sign moves to the numerator because the rounding helper needs a positive divisor.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return Money(divideRounded(m_units * numerator, denominator));
}

Money TaxIncludedIn(Money amount)
{
    // Example: 10.00 is 100000 units, and 100000 / 11 rounds to 9091 units (0.9091).
    return amount.scaled(1, 11);
}

Money AmountBeforeTax(Money amount)
{
    // Ten elevenths of the amount itself, not the amount minus a rounded tax: 10.00 gives 90909
    // units.
    return amount.scaled(10, 11);
}

} // namespace kv
