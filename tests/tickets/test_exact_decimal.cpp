// Money and weights printed from their decimal texts, without the rounding
// slips of binary floating point.
#include "core/errors.h"
#include "tickets/exact_decimal.h"

#include <gtest/gtest.h>

using kv::ExactDecimal;

namespace {

// A failed parse records a failure and yields a default ExactDecimal, so the checks that follow
// still run instead of the test crashing.
ExactDecimal number(const char* text)
{
    const std::optional<ExactDecimal> value = ExactDecimal::parse(QString::fromLatin1(text));
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(ExactDecimal{});
}

} // namespace

TEST(ExactDecimal, ReadsDecimalTextsAndRefusesOthers)
{
    // millionths() counts units of 0.000001, so 50.00 is 50,000,000; a leading space, a missing
    // integer part and a missing fraction are all accepted.
    EXPECT_EQ(number(" 50.00").millionths(), 50'000'000);
    EXPECT_EQ(number("-0.5").millionths(), -500'000);
    EXPECT_EQ(number(".25").millionths(), 250'000);
    EXPECT_EQ(number("7.").millionths(), 7'000'000);
    // Digits past the sixth place are rounded: 0.49 of a millionth drops away, while the half in
    // 1.0000005 goes up to 1,000,001.
    EXPECT_EQ(number("1.00000049").millionths(), 1'000'000);
    EXPECT_EQ(number("1.0000005").millionths(), 1'000'001);
    // The last entry has fourteen integer digits and is refused, whereas twelve are read further
    // down.
    for (const char* bad :
         {"", " ", ".", "-", "12a", "1,5", "1.2.3", "$5", "1e3", "99999999999999"}) {
        EXPECT_FALSE(ExactDecimal::parse(QString::fromLatin1(bad)).has_value()) << bad;
    }
}

TEST(ExactDecimal, FormatsLikePrintfWithDecimalRounding)
{
    struct Case
    {
        const char* value;
        const char* format;
        const char* expected;
    };
    // Halves round away from zero: 12.5 gives 13 and -12.5 gives -13. Because the digits are
    // exact, 5.005 to two places gives 5.01, with no binary error to pull it down.
    const Case cases[] = {
        {"5", "%05.2f", "05.00"},
        {"50", "%05.2f", "50.00"},
        {"550", "%05.2f", "550.00"},
        {"5", "%6.2f", "  5.00"},
        {"-5", "%6.2f", " -5.00"},
        {"-5", "%07.2f", "-005.00"},
        {"17800", "%0.0f", "17800"},
        {"17.9", "%0.2f", "17.90"},
        {"12.5", "%0.0f", "13"},
        {"-12.5", "%0.0f", "-13"},
        // Binary doubles print these one cent low.
        {"5.005", "%05.2f", "05.01"},
        {"1.015", "%0.2f", "1.02"},
        {"0.125", "%0.2f", "0.13"},
        {"3.5", "%0.3e", "3.500e+00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(number(c.value).format(QString::fromLatin1(c.format)),
                  QString::fromLatin1(c.expected))
            << c.value << ' ' << c.format;
    }
    // A conversion other than a numeric one throws kv::Error.
    EXPECT_THROW(number("1").format(QStringLiteral("%s")), kv::Error);
}

TEST(ExactDecimal, TaxAndTotalAreExactTenthsOfThePrice)
{
    struct Case
    {
        const char* price;
        const char* gst;
        const char* total;
    };
    const Case cases[] = {
        {"50.00", "05.00", "55.00"},
        {"50.05", "05.01", "55.06"},
        {"0.15", "00.02", "00.17"},
        {"19.99", "02.00", "21.99"},
        {"-10", "-1.00", "-11.00"},
        // The largest price there is: eleven tenths of it still come out exact.
        {"999999999999.99", "100000000000.00", "1099999999999.99"},
        {"-999999999999.99", "-100000000000.00", "-1099999999999.99"},
    };
    for (const Case& c : cases) {
        const ExactDecimal price = number(c.price);
        // scaled(1, 10) is a tenth and scaled(11, 10) eleven tenths. For 50.05 the tenth is 5.005,
        // which prints as 05.01, and the total is 55.055, which prints as 55.06.
        EXPECT_EQ(price.scaled(1, 10).format(2, 5, true), QString::fromLatin1(c.gst)) << c.price;
        EXPECT_EQ(price.scaled(11, 10).format(2, 5, true), QString::fromLatin1(c.total)) << c.price;
    }
}

TEST(ExactDecimal, AScaleBeyondTheRangeIsAnErrorNotAWrongAmount)
{
    // 999999999999 times 1000 is beyond the range, so scaled throws; 9 times 1000 fits and prints
    // as 9000.
    EXPECT_THROW(number("999999999999").scaled(1000, 1), kv::Error);
    EXPECT_EQ(number("9").scaled(1000, 1).format(0), QStringLiteral("9000"));
}
