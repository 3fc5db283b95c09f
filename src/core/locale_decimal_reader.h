#pragma once

#include "decimal.h"

#include <QLocale>
#include <QString>
#include <functional>
#include <optional>

namespace kv {

// Reads numbers the way people and the stored tickets write them: the first
// locale's notation (its decimal separator, grouping and exponent), else the
// second's. Made once per report or box: asking the system locale for every
// figure of a million tickets would cost more than the report.
class LocaleDecimalReader final
{
public:
    LocaleDecimalReader(const QLocale& primary, const QLocale& fallback);

    // Weight and price boxes: the system locale, else C notation with grouping.
    static LocaleDecimalReader forBoxes();
    // Figures stored in tickets and sales: the default locale, else plain C
    // notation without grouping.
    static LocaleDecimalReader forStoredFigures();
    // Numbers held in settings and registers: the default locale only.
    static LocaleDecimalReader forSettings();

    // Nothing when the text is empty, not a number (infinities and NaN
    // included) or more than twelve whole digits; past the sixth decimal the
    // value rounds half away from zero.
    std::optional<Decimal> read(const QString& text) const;

    // For figures a report cannot do without: an empty text counts 0 (an open
    // ticket has no second weight yet, a ticket without a price no price),
    // anything else that is not a number is a ConversionError naming where() it was found.
    Decimal require(const QString& text, const std::function<QString()>& where) const;

private:
    std::optional<Decimal> readWith(const QLocale& locale, QStringView text) const;

    QLocale m_primary;
    QLocale m_fallback;
    bool m_primaryPointIsFullStop;
};

} // namespace kv
