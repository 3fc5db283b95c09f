#pragma once

#include <QLocale>
#include <QString>
#include <functional>
#include <optional>

namespace kv {

// Reads weights and amounts as tickets and sales store them, with the
// locale's decimal separator. Made once per report: asking the system locale
// for every figure of a million tickets would cost more than the report.
class NumberReader
{
public:
    NumberReader();

    // Nothing when the text is empty or not a number.
    std::optional<double> read(const QString& text) const;

    // For figures a report cannot do without: an empty text counts 0 (an open
    // ticket has no second weight yet, a ticket without a price no price),
    // anything else that is not a number stops the report with a
    // ConversionError naming where() it was found.
    double require(const QString& text, const std::function<QString()>& where) const;

private:
    QLocale m_locale;
    bool m_pointIsDecimal;
};

} // namespace kv
