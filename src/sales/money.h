#pragma once

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace kv {

// An amount of money held in ten-thousandths, so sums of prices never drift
// the way binary floating point does. Shown with two decimals.
class Money final
{
public:
    static constexpr std::int64_t UnitsPerWhole = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) { return Money(units); }
    static constexpr Money fromCents(std::int64_t cents) { return Money(cents * 100); }

    // A decimal text: optional sign, digits with at most one decimal separator
    // ("." or the locale's), blanks around it allowed; more than four decimals
    // are rounded half away from zero. Nothing for anything else, the empty text included.
    static std::optional<Money> fromText(const QString& text);
    // The digits and points of a text ("$20" is 20, "50c" is 50); nothing when none.
    static std::optional<Money> fromDigitsIn(const QString& text);

    constexpr std::int64_t units() const { return m_units; }
    // Whole cents, rounded half away from zero as toText() rounds.
    std::int64_t cents() const;
    // The amount the two decimals show: what a line and a receipt carry.
    Money roundedToCents() const { return fromCents(cents()); }

    // Two decimals, rounded half away from zero, "-" before negative amounts ("%0.2f").
    QString toText() const;

    // This amount times numerator / denominator, rounded half away from zero
    // to four decimals.
    Money scaled(std::int64_t numerator, std::int64_t denominator) const;

    constexpr Money operator+(Money other) const { return Money(m_units + other.m_units); }
    constexpr Money operator-(Money other) const { return Money(m_units - other.m_units); }
    constexpr Money& operator+=(Money other)
    {
        m_units += other.m_units;
        return *this;
    }
    constexpr Money operator-() const { return Money(-m_units); }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t units) : m_units(units) {}

    std::int64_t m_units = 0;
};

// Goods and services tax contained in a tax-inclusive amount: one eleventh.
Money TaxIncludedIn(Money amount);
// The amount before tax, from the unrounded tax: ten elevenths.
Money AmountBeforeTax(Money amount);

} // namespace kv
