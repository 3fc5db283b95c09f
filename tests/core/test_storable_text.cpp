/*
 * Checks which texts the storage layer refuses: a NUL character or a UTF-16 surrogate without its
 * partner, while an empty reason means the text can be stored. UnstorableTextMessage then turns a
 * field name and such a reason into the sentence shown to the user.
 */
#include "core/storable_text.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(StorableText, RefusesNulAndLoneSurrogatesOnly)
{
    struct Case
    {
        QString text;
        QString reason;
    };
    const QChar high(0xD83D);
    const QChar low(0xDE9A);
    // A low surrogate before a high one is two lone halves, and the reason names the low one at
    // the front, U+DE9A.
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("Ökobau AG – Жук 4"), QString()},
        {QString(high) + low + QStringLiteral(" truck"), QString()}, // a complete pair
        {QStringLiteral("A") + QChar(0) + QStringLiteral("B"), QStringLiteral("a NUL character")},
        {QStringLiteral("A") + high, QStringLiteral("an incomplete character (U+D83D)")},
        {QString(low) + QStringLiteral("A"), QStringLiteral("an incomplete character (U+DE9A)")},
        {QString(low) + high, QStringLiteral("an incomplete character (U+DE9A)")}, // wrong order
        {QStringLiteral("\t\r\n"), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnstorableTextReason(c.text), c.reason) << c.text.toStdString();
    }
    EXPECT_EQ(UnstorableTextMessage(QStringLiteral("Rego / ID"), QStringLiteral("a NUL character")),
              QStringLiteral("Rego / ID contains a NUL character, which the database cannot "
                             "store.\nRemove it and try again."));
}
