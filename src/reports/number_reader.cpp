#include "number_reader.h"

#include "core/errors.h"

namespace kv {

namespace {

// Digits with an optional sign and at most one full stop: read the same by
// every locale whose decimal separator is the full stop.
bool isPlainDecimal(QStringView text)
{
    bool point = false;
    bool digit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            digit = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else if (!(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')))) {
            return false;
        }
    }
    return digit;
}

} // namespace

NumberReader::NumberReader() : m_pointIsDecimal(m_locale.decimalPoint() == QLatin1String(".")) {}

std::optional<double> NumberReader::read(const QString& text) const
{
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    if (m_pointIsDecimal && isPlainDecimal(trimmed)) {
        const double value = trimmed.toDouble(&ok);
        if (ok) {
            return value;
        }
    }
    const double value = m_locale.toDouble(trimmed, &ok);
    if (ok) {
        return value;
    }
    const double plain = trimmed.toDouble(&ok);
    return ok ? std::optional<double>(plain) : std::nullopt;
}

double NumberReader::require(const QString& text, const std::function<QString()>& where) const
{
    if (QStringView(text).trimmed().isEmpty()) {
        return 0.0;
    }
    if (const std::optional<double> value = read(text)) {
        return *value;
    }
    throw ConversionError(
        QStringLiteral("'%1' is not a valid floating point value (%2)").arg(text, where()));
}

} // namespace kv
