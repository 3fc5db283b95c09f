#pragma once

#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace kv {

// A weight, price or amount of money held exactly in millionths, so that sums
// never drift and 5.005 rounds to 5.01, not to the 5.00 a binary double gives.
// Each kind of text has its own reading rule (parse, parseAmount, and
// LocaleDecimalReader for locale-written boxes and stored figures).
class Decimal final
{
public:
    static constexpr qint64 Scale = 1'000'000;
    static constexpr int Places = 6;
    // Whole digits a text may carry; keeps sums of many figures far from overflow.
    static constexpr int MaxWholeDigits = 12;

    constexpr Decimal() = default;
    static constexpr Decimal fromMillionths(qint64 millionths)
    {
        Decimal value;
        value.m_millionths = millionths;
        return value;
    }
    static constexpr Decimal fromCents(qint64 cents) { return fromMillionths(cents * 10'000); }

    // Blanks around the number are ignored; an optional sign, digits and an
    // optional "." (digits on at least one side). Digits past the sixth
    // decimal round half away from zero. Nothing for any other text, the empty
    // one and more than twelve whole digits included.
    static std::optional<Decimal> parse(const QString& text);
    // An amount of money: as parse, but the locale's decimal separator is read
    // as well as ".", and digits past the fourth decimal round half away from zero.
    static std::optional<Decimal> parseAmount(const QString& text);
    // The digits and points of a text read as an amount ("$20" is 20, "50c" is 50);
    // nothing when it has none.
    static std::optional<Decimal> parseDigitsIn(const QString& text);
    // Text in C notation: as parse, with an optional exponent ("1.5e3").
    static std::optional<Decimal> parseScientific(QStringView text);

    constexpr qint64 millionths() const { return m_millionths; }
    // Whole cents, rounded half away from zero as format(2) rounds.
    qint64 cents() const;
    // Rounded half away from zero to 0..6 decimals.
    Decimal roundedTo(int decimals) const;
    double toDouble() const { return static_cast<double>(m_millionths) / Scale; }

    // Sums and differences throw an Error rather than wrap around.
    Decimal operator+(Decimal other) const;
    Decimal operator-(Decimal other) const;
    Decimal& operator+=(Decimal other) { return *this = *this + other; }
    constexpr Decimal operator-() const { return fromMillionths(-m_millionths); }
    constexpr Decimal abs() const { return m_millionths < 0 ? -*this : *this; }
    constexpr auto operator<=>(const Decimal&) const = default;

    // value * numerator / denominator, rounded half away from zero to the given
    // decimals (0..6). Throws an Error when the result does not fit.
    Decimal scaled(qint64 numerator, qint64 denominator, int decimals = Places) const;
    // The product, rounded half away from zero to millionths.
    Decimal times(Decimal other) const { return scaled(other.m_millionths, Scale); }

    // printf's "%[0][width].[decimals]f", rounding halves away from zero.
    QString format(int decimals, int width = 0, bool zeroPad = false) const;
    // The same from a printf format "%[0][width].[decimals]f"; another
    // floating-point format goes to printf with the value as a double;
    // anything else is thrown as an Error.
    QString format(const QString& printfFormat) const;
    // printf's text for the nearest double, with binary rounding (1.015 shows
    // "1.01" at two decimals): the way weight boxes and report figures print.
    // Anything but a single floating-point conversion is thrown as an Error.
    QString formatAsDouble(const QString& printfFormat) const;
    // The fewest decimals that give the value back, no exponent ("12.5", "17800").
    QString shortestText() const;

private:
    qint64 m_millionths = 0;
};

} // namespace kv
