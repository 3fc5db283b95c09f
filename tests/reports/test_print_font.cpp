#include "reports/print_font.h"

#include <gtest/gtest.h>

using kv::PrintFont;

TEST(ApplyStyleCode, EveryCodeGivesItsStyleAndAnythingElseNormal)
{
    const struct
    {
        const char* code;
        bool bold, italic, underline;
    } cases[] = {
        {"B", true, false, false},   {"I", false, true, false},   {"U", false, false, true},
        {"BI", true, true, false},   {"IB", true, true, false},   {"UB", true, false, true},
        {"BU", true, false, true},   {"IU", false, true, true},   {"UI", false, true, true},
        {"BIU", true, true, true},   {"BUI", true, true, true},   {"IBU", true, true, true},
        {"IUB", true, true, true},   {"UIB", true, true, true},   {"UBI", true, true, true},
        {"", false, false, false},   {"bu", false, false, false}, {"b", false, false, false},
        {"BB", false, false, false}, {"BX", false, false, false}, {"BIUB", false, false, false},
        {" B", false, false, false}, {"N", false, false, false},
    };
    for (const auto& c : cases) {
        // Start from the opposite of what is expected, so every flag must be set.
        PrintFont font{QStringLiteral("Courier new"), 9, !c.bold, !c.italic, !c.underline};
        // Every flag starts opposite to the expected value, so passing proves the call writes all
        // three flags on each code.
        kv::ApplyStyleCode(font, QString::fromLatin1(c.code));
        EXPECT_EQ(font.bold, c.bold) << c.code;
        EXPECT_EQ(font.italic, c.italic) << c.code;
        EXPECT_EQ(font.underline, c.underline) << c.code;
        EXPECT_EQ(font.face, "Courier new");
        EXPECT_EQ(font.size, 9);
    }
}
