/*
 * Checks text for UTF-16 units the database cannot keep, namely NUL and unpaired surrogates, and
 * words the message shown to the operator.
 */
#include "storable_text.h"

namespace kv {

QString UnstorableTextReason(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isNull()) {
            return QStringLiteral("a NUL character");
        }
        // Only a high surrogate directly followed by a low one is skipped; a lone low one, or a
        // high one at the end or before anything else, falls to the check below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i; // a complete pair is one ordinary character
            continue;
        }
        if (c.isSurrogate()) {
            // The code unit is shown in upper-case hexadecimal: a lone 0xD800 reads "U+D800".
            return QStringLiteral("an incomplete character (U+%1)")
                .arg(QString::number(c.unicode(), 16).toUpper());
        }
    }
    return {};
}

QString UnstorableTextMessage(const QString& caption, const QString& reason)
{
    return QStringLiteral("%1 contains %2, which the database cannot store.\n"
                          "Remove it and try again.")
        .arg(caption, reason);
}

} // namespace kv
