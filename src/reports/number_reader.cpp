#include "number_reader.h"

#include "core/errors.h"

#include <array>
#include <charconv>

namespace kv {

namespace {

// Digits with an optional sign and at most one full stop, read the same by
// every locale whose decimal separator is the full stop. Such texts are almost
// every figure a report reads, so they skip the locale's parser.
std::optional<double> plainDecimal(QStringView text)
{
    constexpr qsizetype Longest = 40;
    if (text.size() > Longest) {
        return std::nullopt;
    }
    std::array<char, Longest> digits{};
    std::size_t length = 0;
    bool point = false;
    bool digit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            digit = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else if (i == 0 && c == u'+') {
            continue; // from_chars takes no plus sign
        } else if (!(i == 0 && c == u'-')) {
            return std::nullopt;
        }
        digits[length++] = static_cast<char>(c);
    }
    double value = 0.0;
    if (!digit || std::from_chars(digits.data(), digits.data() + length, value).ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

NumberReader::NumberReader() : m_pointIsDecimal(m_locale.decimalPoint() == QLatin1String(".")) {}

std::optional<double> NumberReader::read(const QString& text) const
{
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    if (m_pointIsDecimal) {
        if (const std::optional<double> value = plainDecimal(trimmed)) {
            return value;
        }
    }
    bool ok = false;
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
