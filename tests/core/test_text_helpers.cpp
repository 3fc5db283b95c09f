/*
 * Table-driven tests of the text helpers. ExtractField picks a one-based field between separators.
 * IncrementNumberText adds to the number in a text while keeping its padded length. Single checks
 * cover the padding, blank-removal and shortest-decimal helpers.
 */
#include "core/errors.h"
#include "core/text_helpers.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

struct FieldCase
{
    const char* text;
    int index;
    const char* expected;
};

class ExtractFieldTest : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(ExtractFieldTest, GivesTheIndexedField)
{
    const FieldCase& c = GetParam();
    EXPECT_EQ(ExtractField(QString::fromUtf8(c.text), c.index, QLatin1Char(',')),
              QString::fromUtf8(c.expected));
}

// Fields count from one. An index of zero, a negative one, or one past the last field gives an
// empty text, as does an empty field between separators; a text without separators is its own
// first field.
INSTANTIATE_TEST_SUITE_P(Cases, ExtractFieldTest,
                         ::testing::Values(FieldCase{"a,b,c", 2, "b"}, FieldCase{"a,b,c", 4, ""},
                                           FieldCase{"abc", 1, "abc"}, FieldCase{"", 1, ""},
                                           FieldCase{"a,,b", 3, "b"}, FieldCase{"a,,b", 2, ""},
                                           FieldCase{"a,b,", 3, ""}, FieldCase{"a,b", 0, ""},
                                           FieldCase{"a,b", -1, ""}, FieldCase{",x", 1, ""},
                                           FieldCase{"ab,cd,ef", 3, "ef"}));

struct IncrementCase
{
    const char* text;
    int delta;
    const char* expected;
};

class IncrementNumberTextTest : public ::testing::TestWithParam<IncrementCase>
{
};

TEST_P(IncrementNumberTextTest, AddsAndPads)
{
    const IncrementCase& c = GetParam();
    EXPECT_EQ(IncrementNumberText(QString::fromUtf8(c.text), c.delta),
              QString::fromUtf8(c.expected));
}

// The result keeps the input's length unless the number outgrows it: 999 becomes 1000. A letter
// prefix stays (AB…009 becomes AB…010), a leading space is padded as a zero (" 12" becomes "013"),
// and an empty text becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, IncrementNumberTextTest,
    ::testing::Values(IncrementCase{"000123", 1, "000124"}, IncrementCase{"0999", 1, "1000"},
                      IncrementCase{"999", 1, "1000"}, IncrementCase{"", 1, "1"},
                      IncrementCase{"AB0000000000000000009", 1, "AB0000000000000000010"},
                      IncrementCase{"0000000001", 1, "0000000002"}, IncrementCase{" 12", 1, "013"},
                      IncrementCase{"000010", -1, "000009"}, IncrementCase{"5", 0, "5"}));

TEST(IncrementNumberText, NonNumberRaisesConversionError)
{
    // Letters after the digits, or a text with no digits at all, throw ConversionError instead of
    // giving a result.
    EXPECT_THROW(IncrementNumberText(QStringLiteral("12A"), 1), ConversionError);
    EXPECT_THROW(IncrementNumberText(QStringLiteral("ABCDEFGHIJKLMNOPQRS"), 1), ConversionError);
}

TEST(PaddingAndBlanks, BehaveAsDocumented)
{
    // PadLeft never shortens a longer text. A zero or negative Spaces count gives an empty text.
    // StripSpaces removes spaces only, keeping the tab.
    EXPECT_EQ(PadLeft(QStringLiteral("12345"), QLatin1Char('0'), 3), QStringLiteral("12345"));
    EXPECT_EQ(PadLeft(QStringLiteral("42"), QLatin1Char('0'), 10), QStringLiteral("0000000042"));
    EXPECT_EQ(Spaces(3), QStringLiteral("   "));
    EXPECT_EQ(Spaces(0), QString());
    EXPECT_EQ(Spaces(-4), QString());
    EXPECT_EQ(StripSpaces(QStringLiteral(" a b\tc ")), QStringLiteral("ab\tc"));
    EXPECT_EQ(RemoveChar(QStringLiteral("a-b--c"), QLatin1Char('-')), QStringLiteral("abc"));
}

TEST(ShortestDecimal, NoExponentBelowTenToTheFifteen)
{
    EXPECT_EQ(ShortestDecimal(1000.0), QStringLiteral("1000"));
    EXPECT_EQ(ShortestDecimal(999999999999999.0), QStringLiteral("999999999999999"));
    EXPECT_EQ(ShortestDecimal(1.5), QStringLiteral("1.5"));
}

} // namespace
