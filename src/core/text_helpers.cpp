/*
 * Small text utilities: field extraction, padding and space removal, and the shortest decimal text
 * of a double. IncrementNumberText builds on StripSpaces, ShortestDecimal and PadLeft to step a
 * counter held in text.
 */
#include "text_helpers.h"

#include "errors.h"

#include <QLocale>
#include <cmath>

namespace kv {

QString ExtractField(const QString& text, int index, QChar separator)
{
    if (text.isEmpty() || index < 1) {
        return {};
    }
    // The first field is cut with indexOf; later ones are found by counting separators: field 2 of
    // "a,,b" is empty and field 3 is "b".
    if (index == 1) {
        const qsizetype at = text.indexOf(separator);
        return at < 0 ? text : text.left(at);
    }
    QString result;
    int field = 1;
    for (const QChar ch : text) {
        if (ch == separator) {
            ++field;
            // Scanning stops past the wanted field; a text with fewer fields gives empty text.
            if (field > index) {
                break;
            }
        } else if (field == index) {
            result.append(ch);
        }
    }
    return result;
}

QString ShortestDecimal(double value)
{
    if (std::isfinite(value) && std::fabs(value) < 1e15) {
        // 'f' with the shortest precision never switches to an exponent.
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString IncrementNumberText(const QString& text, int delta)
{
    // Empty text counts as "0", so "" plus 1 gives "1".
    const QString source = text.isEmpty() ? QStringLiteral("0") : text;
    QString prefix;
    QString numberPart = source;
    // Only the last 15 characters are stepped, and 15 digits always fit a double exactly; a
    // 17-character text keeps its first 2 characters unchanged as the prefix.
    if (source.size() >= 16) {
        prefix = source.left(source.size() - 15);
        numberPart = source.right(15);
    }
    // Spaces are removed before conversion, but the pad width is the number part's length with
    // them: "0 41" plus 1 gives "0042".
    const QString digits = StripSpaces(numberPart);
    bool ok = false;
    const double number = digits.toDouble(&ok);
    if (!ok) {
        throw ConversionError(
            QStringLiteral("'%1' is not a valid floating point value").arg(digits));
    }
    const QString sum = ShortestDecimal(number + delta);
    return prefix + PadLeft(sum, QLatin1Char('0'), static_cast<int>(numberPart.size()));
}

QString PadLeft(const QString& text, QChar fill, int width)
{
    const qsizetype missing = width - text.size();
    // Text already at or past the width is returned whole, never cut.
    return missing > 0 ? QString(missing, fill) + text : text;
}

QString Spaces(int count)
{
    return count > 0 ? QString(count, QLatin1Char(' ')) : QString();
}

QString StripSpaces(const QString& text)
{
    return RemoveChar(text, QLatin1Char(' '));
}

QString RemoveChar(const QString& text, QChar ch)
{
    QString result = text;
    result.remove(ch);
    return result;
}

} // namespace kv
