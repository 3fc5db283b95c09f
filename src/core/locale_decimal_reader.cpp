#include "locale_decimal_reader.h"

#include "errors.h"

namespace kv {

namespace {

// The text in C notation, once the locale has accepted it: its decimal
// separator, signs and exponent mark mapped to C's, its digits to ASCII and
// anything else (grouping) dropped.
QString cNotation(const QLocale& locale, QStringView text)
{
    const QString point = locale.decimalPoint();
    const QString minus = locale.negativeSign();
    const QString plus = locale.positiveSign();
    const QString exponent = locale.exponential();
    QString c;
    qsizetype k = 0;
    // An empty symbol never matches, otherwise it would match at every position without advancing
    // k and the loop would never end.
    const auto take = [&](const QString& symbol, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
        if (!symbol.isEmpty() && text.mid(k).startsWith(symbol, cs)) {
            k += symbol.size();
            return true;
        }
        return false;
    };
    while (k < text.size()) {
        // The locale's point is tried first: in a locale whose point is ",", "1.234,5" has its "."
        // fall to the last branch and be dropped, giving "1234.5".
        if (take(point)) {
            c += QLatin1Char('.');
        } else if (take(exponent, Qt::CaseInsensitive)) {
            c += QLatin1Char('e');
        } else if (take(minus) || take(QStringLiteral("-"))) {
            c += QLatin1Char('-');
        } else if (take(plus) || take(QStringLiteral("+"))) {
            c += QLatin1Char('+');
        } else {
            // Grouping marks and every other non-digit are dropped; a digit of another script
            // becomes its ASCII digit through digitValue.
            const QChar ch = text[k++];
            if (ch.isDigit()) {
                c += QLatin1Char(static_cast<char>('0' + ch.digitValue()));
            }
        }
    }
    return c;
}

} // namespace

// The full-stop test is made once here, so read does not query the locale for each figure.
LocaleDecimalReader::LocaleDecimalReader(const QLocale& primary, const QLocale& fallback)
    : m_primary(primary), m_fallback(fallback),
      m_primaryPointIsFullStop(primary.decimalPoint() == QLatin1String("."))
{}

LocaleDecimalReader LocaleDecimalReader::forBoxes()
{
    return LocaleDecimalReader(QLocale::system(), QLocale::c());
}

LocaleDecimalReader LocaleDecimalReader::forStoredFigures()
{
    QLocale plainC = QLocale::c();
    // With grouping rejected, a stored "1,234" is refused by the fallback instead of being read as
    // 1234.
    plainC.setNumberOptions(QLocale::RejectGroupSeparator);
    return LocaleDecimalReader(QLocale(), plainC);
}

LocaleDecimalReader LocaleDecimalReader::forSettings()
{
    return LocaleDecimalReader(QLocale(), QLocale());
}

std::optional<Decimal> LocaleDecimalReader::read(const QString& text) const
{
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // Almost every figure is plain C notation, which such a locale reads the
    // same: it skips the locale's parser.
    if (m_primaryPointIsFullStop) {
        // When C notation fails (a grouped "1,234.5", say), the locale parsers below still get
        // their turn.
        if (const std::optional<Decimal> value = Decimal::parseScientific(trimmed)) {
            return value;
        }
    }
    if (const std::optional<Decimal> value = readWith(m_primary, trimmed)) {
        return value;
    }
    return readWith(m_fallback, trimmed);
}

std::optional<Decimal> LocaleDecimalReader::readWith(const QLocale& locale, QStringView text) const
{
    bool ok = false;
    // Only the verdict is used; an accepted "inf" or "nan" leaves no digits after cNotation, so
    // parseScientific rejects it.
    locale.toDouble(text, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return Decimal::parseScientific(cNotation(locale, text));
}

Decimal LocaleDecimalReader::require(const QString& text,
                                     const std::function<QString()>& where) const
{
    // Blank text is checked before read, because read answers nothing for it and the call would
    // otherwise throw.
    if (QStringView(text).trimmed().isEmpty()) {
        return {};
    }
    if (const std::optional<Decimal> value = read(text)) {
        return *value;
    }
    // where() is called only here, so building the location text costs nothing for good figures.
    throw ConversionError(
        QStringLiteral("'%1' is not a valid floating point value (%2)").arg(text, where()));
}

} // namespace kv
