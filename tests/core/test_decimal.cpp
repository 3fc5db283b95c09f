// Weights, prices and money read from each kind of text and printed without
// the rounding slips of binary floating point.
#include "core/decimal.h"
#include "core/errors.h"
#include "core/locale_decimal_reader.h"

#include <QLocale>
#include <gtest/gtest.h>

using kv::Decimal;
using kv::LocaleDecimalReader;

namespace {

// Parses text with Decimal::parse. A refused text records a test failure but still returns a
// default Decimal, so the test goes on; the tests use it to build operands whose text they expect
// to be read.
Decimal number(const char* text)
{
    const std::optional<Decimal> value = Decimal::parse(QString::fromLatin1(text));
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(Decimal{});
}

// Sentinel for a refused parse. It is the lowest qint64, which no table expects as a real result,
// so one integer column holds both values and refusals.
constexpr qint64 Refused = std::numeric_limits<qint64>::min();

// Flattens an optional result into one integer so that EXPECT_EQ can compare refusals and values
// alike, and its failure output shows the number.
qint64 millionthsOr(const std::optional<Decimal>& value)
{
    return value ? value->millionths() : Refused;
}

// The default locale for one test.
class DefaultLocale
{
public:
    // Members are initialised before the body runs, so m_previous already holds the earlier
    // default locale when the new one is set.
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }
    // Copying is deleted so that only one object restores the saved locale.
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    // The destructor puts this back when the test's scope ends, so later tests do not inherit the
    // locale a test set.
    QLocale m_previous;
};

} // namespace

// Plain texts, as tickets store weights and prices: six decimals, "." only.
TEST(Decimal, PlainTextsReadToMillionths)
{
    // The seventh decimal rounds half away from zero: 1.00000049 gives 1 000 000 millionths and
    // ±1.0000005 gives ±1 000 001. A comma, an exponent, a currency sign or a second point is
    // refused. So is more than twelve integer digits counted with leading zeros: 0000000000001 is
    // refused while 999999999999.99 is read.
    const struct
    {
        const char* text;
        qint64 millionths;
    } cases[] = {
        {" 50.00", 50'000'000},
        {"-0.5", -500'000},
        {".25", 250'000},
        {"7.", 7'000'000},
        {"+3.1", 3'100'000},
        {"1.00000049", 1'000'000},
        {"1.0000005", 1'000'001},
        {"-1.0000005", -1'000'001},
        {"999999999999.99", 999'999'999'999'990'000},
        {"", Refused},
        {" ", Refused},
        {".", Refused},
        {"-", Refused},
        {"12a", Refused},
        {"1,5", Refused},
        {"1.2.3", Refused},
        {"$5", Refused},
        {"1e3", Refused},
        {"99999999999999", Refused},
        {"0000000000001", Refused},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(millionthsOr(Decimal::parse(QString::fromLatin1(c.text))), c.millionths)
            << c.text;
    }
}

// Amounts of money: four decimals, the fifth digit rounds; shown with two.
TEST(Decimal, AmountsKeepFourDecimalsAndShowTwo)
{
    // The fifth decimal rounds half away from zero: 1.23456 is kept as 12346 ten-thousandths.
    // Thirteen integer digits, as in 9999999999999, are refused. Surrounding spaces and a leading
    // plus sign are accepted.
    const struct
    {
        const char* text;
        const char* shown; // nullptr: refused
        qint64 tenThousandths;
    } cases[] = {{"12.5", "12.50", 125000},  {"11", "11.00", 110000},
                 {" 0.50 ", "0.50", 5000},   {"-5", "-5.00", -50000},
                 {"+3.1", "3.10", 31000},    {".5", "0.50", 5000},
                 {"1.23456", "1.23", 12346}, {"0.005", "0.01", 50},
                 {"-0.005", "-0.01", -50},   {"0.0049", "0.00", 49},
                 {"0.00004", "0.00", 0},     {"-0.00005", "0.00", -1},
                 {"", nullptr, 0},           {"   ", nullptr, 0},
                 {"abc", nullptr, 0},        {"1.2.3", nullptr, 0},
                 {"$5", nullptr, 0},         {"5c", nullptr, 0},
                 {"-", nullptr, 0},          {".", nullptr, 0},
                 {"1e3", nullptr, 0},        {"9999999999999", nullptr, 0}};
    for (const auto& c : cases) {
        const std::optional<Decimal> amount = Decimal::parseAmount(QLatin1String(c.text));
        if (c.shown == nullptr) {
            EXPECT_FALSE(amount.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(amount.has_value()) << c.text;
        // Each ten-thousandth is a hundred millionths, e.g. 12346 becomes 1 234 600 millionths.
        EXPECT_EQ(amount->millionths(), c.tenThousandths * 100) << c.text;
        // format(2) rounds the kept four decimals again: 0.005 shows 0.01 and 0.0049 shows 0.00.
        // The kept -1 ten-thousandth of -0.00005 shows as 0.00 with no minus sign.
        EXPECT_EQ(amount->format(2), QLatin1String(c.shown)) << c.text;
    }
}

TEST(Decimal, AmountsTakeTheLocalesDecimalSeparatorAsWell)
{
    // With a German default locale, parseAmount reads ',' as the decimal point and still reads
    // '.'. A text using both, 1,2.5, is refused. parseDigitsIn reads the number among other
    // characters, $20 as 20 and 50c as 50, and refuses a text with no digits.
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(millionthsOr(Decimal::parseAmount(QStringLiteral("12,5"))), 12'500'000);
    EXPECT_EQ(millionthsOr(Decimal::parseAmount(QStringLiteral("12.5"))), 12'500'000);
    EXPECT_EQ(millionthsOr(Decimal::parseAmount(QStringLiteral("1,2.5"))), Refused);
    EXPECT_EQ(millionthsOr(Decimal::parseDigitsIn(QStringLiteral("$20"))), 20'000'000);
    EXPECT_EQ(millionthsOr(Decimal::parseDigitsIn(QStringLiteral("50c"))), 50'000'000);
    EXPECT_EQ(millionthsOr(Decimal::parseDigitsIn(QStringLiteral("cash"))), Refused);
}

TEST(Decimal, SumsOfCentsDoNotDrift)
{
    // Each 0.10 is exactly 100 000 millionths, so a thousand of them sum to exactly 100.00.
    // Overflow past either end of qint64 throws kv::Error instead of wrapping.
    Decimal total;
    for (int i = 0; i < 1000; ++i) {
        total += *Decimal::parseAmount(QStringLiteral("0.10"));
    }
    EXPECT_EQ(total.format(2), QStringLiteral("100.00"));
    EXPECT_THROW(Decimal::fromMillionths(std::numeric_limits<qint64>::max()) + number("1"),
                 kv::Error);
    EXPECT_THROW(Decimal::fromMillionths(std::numeric_limits<qint64>::min()) - number("1"),
                 kv::Error);
}

TEST(Decimal, FormatsLikePrintfWithDecimalRounding)
{
    struct Case
    {
        const char* value;
        const char* format;
        const char* expected;
    };
    // Width, zero padding and sign follow printf: -5 with %07.2f gives -005.00. Rounding works on
    // the decimal value, half away from zero, so 5.005, 1.015 and 0.125 round up and -12.5 goes to
    // -13. A non-floating conversion such as %s throws.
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
    EXPECT_THROW(number("1").format(QStringLiteral("%s")), kv::Error);
}

// Weight boxes and report figures print as printf prints the nearest double.
TEST(Decimal, FormatsAsDoubleWithBinaryRounding)
{
    struct Case
    {
        const char* value;
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        // Halves a double holds exactly round away from zero; these it holds just below.
        {"17800", "%0.0f", "17800"},   {"12.5", "%0.0f", "13"},    {"-12.5", "%0.0f", "-13"},
        {"0.125", "%0.2f", "0.13"},    {"1.015", "%0.2f", "1.01"}, {"2.675", "%0.2f", "2.67"},
        {"5.005", "%05.2f", "05.00"},  {"-5", "%6.2f", " -5.00"},  {"17.9", "%0.2f", "17.90"},
        {"3.5", "%0.3e", "3.500e+00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(number(c.value).formatAsDouble(QString::fromLatin1(c.format)),
                  QString::fromLatin1(c.expected))
            << c.value << ' ' << c.format;
    }
    // The pattern must be exactly one floating conversion with nothing else. A leading space, a
    // trailing %n, a second conversion, %s and %d each throw.
    for (const char* bad : {"%s", "%d", " %0.2f", "%0.2f%n", "%0.2f %0.2f"}) {
        EXPECT_THROW(number("1").formatAsDouble(QString::fromLatin1(bad)), kv::Error) << bad;
    }
}

TEST(Decimal, ShortestTextAndCents)
{
    // shortestText drops trailing zeros, so 12.50 becomes 12.5. cents rounds half away from zero
    // to hundredths: -0.005 gives -1, 0.0049 gives 0 and -3.000001 gives -300. roundedTo(2) equals
    // fromCents of those same cents.
    const struct
    {
        const char* value;
        const char* shortest;
        qint64 cents;
    } cases[] = {
        {"17800", "17800", 1'780'000}, {"12.50", "12.5", 1250}, {"-0.005", "-0.005", -1},
        {"0.0049", "0.0049", 0},       {"0", "0", 0},           {"-3.000001", "-3.000001", -300},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(number(c.value).shortestText(), QLatin1String(c.shortest)) << c.value;
        EXPECT_EQ(number(c.value).cents(), c.cents) << c.value;
        EXPECT_EQ(number(c.value).roundedTo(2), Decimal::fromCents(c.cents)) << c.value;
    }
}

TEST(Decimal, TaxAndTotalAreExactTenthsOfThePrice)
{
    struct Case
    {
        const char* price;
        const char* gst;
        const char* total;
    };
    // scaled(1, 10) and scaled(11, 10) each round to cents on their own. For 50.05 they give 5.005
    // → 5.01 and 55.055 → 55.06. For 0.15 the tax is 0.015 → 0.02. With format(2, 5, true), short
    // results show zero-padded to five characters, as 05.00 and 00.17, while wider ones keep their
    // length.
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
        const Decimal price = number(c.price);
        EXPECT_EQ(price.scaled(1, 10).format(2, 5, true), QString::fromLatin1(c.gst)) << c.price;
        EXPECT_EQ(price.scaled(11, 10).format(2, 5, true), QString::fromLatin1(c.total)) << c.price;
    }
}

TEST(Decimal, ScalingRoundsAtTheDecimalsAsked)
{
    // The value is multiplied by numerator/denominator and rounded half away from zero at the
    // decimals asked. 17/11 = 1.545454… gives 1.5455 at four places and 1.545455 at six.
    // 0.0006·10/11 = 0.000545… gives 0.0005. A negative denominator flips the sign, and 2.5 at
    // zero places gives 3.
    const struct
    {
        const char* value;
        qint64 numerator;
        qint64 denominator;
        int decimals;
        const char* expected;
    } cases[] = {
        {"17", 1, 11, 4, "1.545500"},     {"17", 1, 11, 6, "1.545455"},
        {"17", 10, 11, 4, "15.454500"},   {"-22", 1, 11, 4, "-2.000000"},
        {"0.0005", 1, 11, 4, "0.000000"}, {"0.0006", 10, 11, 4, "0.000500"},
        {"1.5", 1, -2, 6, "-0.750000"},   {"2.5", 1, 1, 0, "3.000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(number(c.value).scaled(c.numerator, c.denominator, c.decimals).format(6),
                  QLatin1String(c.expected))
            << c.value << " * " << c.numerator << " / " << c.denominator;
    }
    // times multiplies exactly at millionths: 1.5 × 0.35 = 0.525.
    EXPECT_EQ(number("1.5").times(number("0.35")).format(6), QStringLiteral("0.525000"));
    EXPECT_EQ(number("17800").times(number("2")).format(2), QStringLiteral("35600.00"));
}

TEST(Decimal, AScaleBeyondTheRangeIsAnErrorNotAWrongAmount)
{
    // 999999999999 × 1000 leaves the range and throws, as does a zero denominator; 9 × 1000 stays
    // in range.
    EXPECT_THROW(number("999999999999").scaled(1000, 1), kv::Error);
    EXPECT_THROW(number("1").scaled(1, 0), kv::Error);
    EXPECT_EQ(number("9").scaled(1000, 1).format(0), QStringLiteral("9000"));
}

// C notation with an exponent, as stored figures and the fallback read it.
TEST(Decimal, ScientificTextsMoveThePointByTheExponent)
{
    // The exponent, e or E with an optional sign, moves the point before rounding to millionths.
    // 5e-7 gives 1 and 4.9e-7 gives 0. Here leading zeros do not count toward the digit limit. A
    // value of 1e12 or more, a bare or huge exponent, a doubled sign and inf are refused.
    const struct
    {
        const char* text;
        qint64 millionths;
    } cases[] = {
        {"17800", 17'800'000'000},
        {" -12.5 ", -12'500'000},
        {"+.5", 500'000},
        {"7.", 7'000'000},
        {"1e3", 1'000'000'000},
        {"-2.5E-1", -250'000},
        {"5e10", 50'000'000'000'000'000},
        {"9.99999999999e11", 999'999'999'999'000'000},
        {"1.0000005", 1'000'001},
        {"5e-7", 1},
        {"4.9e-7", 0},
        {"1e-9", 0},
        {"0e20", 0},
        {"-0", 0},
        {"000000000000000017.5", 17'500'000},
        {"1e12", Refused},
        {"1234567890123", Refused},
        {"", Refused},
        {"e5", Refused},
        {"1e", Refused},
        {"1e+", Refused},
        {"1e12345", Refused},
        {"1.2.3", Refused},
        {"--1", Refused},
        {"1 000", Refused},
        {"inf", Refused},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(millionthsOr(Decimal::parseScientific(QString::fromLatin1(c.text))), c.millionths)
            << c.text;
    }
}

// Texts written the locale's way: boxes and stored figures.
TEST(LocaleDecimalReader, ReadsEachLocalesNotationAndCAsTheFallback)
{
    // With RejectGroupSeparator the C fallback no longer reads ',' as a thousands separator, so
    // germanStored refuses 1,000.5 while german reads it as 1000.5. For the Australian locale
    // 1,000 is a thousand and 12,5 is refused. For the German one 1,000 is one and 1.000,5 is
    // 1000.5.
    QLocale plainC = QLocale::c();
    plainC.setNumberOptions(QLocale::RejectGroupSeparator);
    const LocaleDecimalReader australian(QLocale(QLocale::English, QLocale::Australia),
                                         QLocale::c());
    const LocaleDecimalReader german(QLocale(QLocale::German, QLocale::Germany), QLocale::c());
    const LocaleDecimalReader germanStored(QLocale(QLocale::German, QLocale::Germany), plainC);
    const struct
    {
        const char* text;
        qint64 australian;
        qint64 german;
        qint64 germanStored;
    } cases[] = {
        {"17800", 17'800'000'000, 17'800'000'000, 17'800'000'000},
        {" 12.5 ", 12'500'000, 12'500'000, 12'500'000},
        {"12,5", Refused, 12'500'000, 12'500'000},
        {"1,000", 1'000'000'000, 1'000'000, 1'000'000},
        {"1.000,5", Refused, 1'000'500'000, 1'000'500'000},
        {"1,000.5", 1'000'500'000, 1'000'500'000, Refused},
        {"1e3", 1'000'000'000, 1'000'000'000, 1'000'000'000},
        {"-2.5E-1", -250'000, -250'000, -250'000},
        {"+0032000", 32'000'000'000, 32'000'000'000, 32'000'000'000},
        {"-.5", -500'000, -500'000, -500'000},
        {"1.0000005", 1'000'001, 1'000'001, 1'000'001},
        {"0000000000000017", 17'000'000, 17'000'000, 17'000'000},
        {"1234567890123", Refused, Refused, Refused},
        {"", Refused, Refused, Refused},
        {"12A", Refused, Refused, Refused},
        {"inf", Refused, Refused, Refused},
        {"nan", Refused, Refused, Refused},
        {"1.2.3", Refused, Refused, Refused},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(millionthsOr(australian.read(text)), c.australian) << c.text;
        EXPECT_EQ(millionthsOr(german.read(text)), c.german) << c.text;
        EXPECT_EQ(millionthsOr(germanStored.read(text)), c.germanStored) << c.text;
    }
}

TEST(LocaleDecimalReader, RequiredFiguresCountEmptyAsZeroAndNameWhereAnotherFailed)
{
    // require counts a blank text as zero. An unreadable text throws ConversionError, whose
    // message quotes the text and adds the callable's description in parentheses.
    const LocaleDecimalReader reader = LocaleDecimalReader::forStoredFigures();
    const auto where = [] { return QStringLiteral("value of ticket 7"); };
    EXPECT_EQ(reader.require(QStringLiteral("  "), where), Decimal());
    EXPECT_EQ(reader.require(QStringLiteral("12.5"), where), number("12.5"));
    try {
        reader.require(QStringLiteral("ten"), where);
        ADD_FAILURE() << "accepted ten";
    } catch (const kv::ConversionError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("'ten' is not a valid floating point value (value of ticket 7)"));
    }
}
