/*
 * Shortens values inside operator messages. ElideValue cuts one text to a length and adds an
 * ellipsis. ElideQuotedValues walks a message quote by quote, eliding each quoted value, then caps
 * the whole message at LongestMessage.
 */
#include "message_text.h"

namespace kv {

namespace {
constexpr qsizetype LongestMessage = 2000;
const QChar Ellipsis(0x2026);
} // namespace

QString ElideValue(QStringView text, qsizetype max)
{
    if (text.size() <= max) {
        return text.toString();
    }
    // A character pair is never split in half.
    qsizetype cut = max;
    // A high surrogate as the last kept unit would lose its partner, so the cut moves back one:
    // with max 3 and a pair at indices 2 and 3, two units are kept.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return text.left(cut).toString() + Ellipsis;
}

QString ElideQuotedValues(const QString& message, qsizetype max)
{
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = message.indexOf(QLatin1Char('"'), from);
        if (open < 0) {
            break;
        }
        // An opening quote without a partner runs its value to the end of the message, and no
        // closing quote is added for it.
        qsizetype close = message.indexOf(QLatin1Char('"'), open + 1);
        if (close < 0) {
            close = message.size();
        }
        result += QStringView(message).mid(from, open + 1 - from);
        result += ElideValue(QStringView(message).mid(open + 1, close - open - 1), max);
        if (close < message.size()) {
            result += QLatin1Char('"');
        }
        // Scanning resumes after the closing quote, so the next quote found opens a new value.
        from = close + 1;
    }
    if (from < message.size()) {
        result += QStringView(message).mid(from);
    }
    // The whole message is cut once more, so many short quoted values still cannot make it
    // unreadably long.
    return ElideValue(result, LongestMessage);
}

} // namespace kv
