#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace kv {

// A decimal number held exactly in millionths, so that prices, tax and
// weights print the way they were typed (5.005 rounds to 5.01, not to the
// 5.00 a binary double would give).
class ExactDecimal
{
public:
    static constexpr qint64 Scale = 1'000'000;

    constexpr ExactDecimal() = default;
    static constexpr ExactDecimal fromMillionths(qint64 millionths)
    {
        ExactDecimal value;
        value.m_millionths = millionths;
        return value;
    }

    // Blanks around the number are ignored; an optional sign, digits and an
    // optional decimal point. Digits past the sixth decimal are rounded.
    // Nothing for any other text, the empty one included.
    static std::optional<ExactDecimal> parse(const QString& text);

    qint64 millionths() const { return m_millionths; }

    ExactDecimal operator-(ExactDecimal other) const
    {
        return fromMillionths(m_millionths - other.m_millionths);
    }
    ExactDecimal abs() const
    {
        return fromMillionths(m_millionths < 0 ? -m_millionths : m_millionths);
    }
    // value * numerator / denominator, rounded to the nearest millionth (halves away from
    // zero); denominator > 0. Throws an Error when the result does not fit.
    ExactDecimal scaled(qint64 numerator, qint64 denominator) const;

    auto operator<=>(const ExactDecimal&) const = default;

    // printf's "%[0][width].[decimals]f", rounding halves away from zero.
    QString format(int decimals, int width = 0, bool zeroPad = false) const;
    // The same from a printf format "%[0][width].[decimals]f"; another
    // floating-point format goes to printf with the value as a double;
    // anything else is thrown as an Error.
    QString format(const QString& printfFormat) const;

private:
    qint64 m_millionths = 0;
};

} // namespace kv
