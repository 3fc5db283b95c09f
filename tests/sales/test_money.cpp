// Tax, tender and the sale's lines, without windows or a database.
#include "core/decimal.h"
#include "core/errors.h"
#include "sales/checkout_figures.h"
#include "sales/price_choice.h"
#include "sales/sale_lines.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using kv::Decimal;

TEST(CheckoutFigures, TaxIsOneEleventhOfTheTotal)
{
    // Each case gives the total as typed, then the total, tax and before-tax amounts as they are
    // shown.
    struct Case
    {
        const char* total;
        const char* shown;
        const char* tax;
        const char* beforeTax;
    };
    // Tax is the total divided by eleven, rounded to cents, and before-tax is the total less that
    // tax. For example, 17 / 11 = 1.5454… gives 1.55 and leaves 15.45. Likewise 10.00 gives 0.91
    // and 9.09. Negative totals keep their sign: -22 gives -2.00 and -20.00.
    const Case cases[] = {{"17", "17.00", "1.55", "15.45"},
                          {"10.00", "10.00", "0.91", "9.09"},
                          {"0", "0.00", "0.00", "0.00"},
                          {"11", "11.00", "1.00", "10.00"},
                          {"-22", "-22.00", "-2.00", "-20.00"}};
    for (const Case& c : cases) {
        const std::optional<kv::TaxFigures> figures = kv::TaxFiguresFor(QLatin1String(c.total));
        ASSERT_TRUE(figures.has_value()) << c.total;
        EXPECT_EQ(figures->total, QLatin1String(c.shown)) << c.total;
        EXPECT_EQ(figures->tax, QLatin1String(c.tax)) << c.total;
        EXPECT_EQ(figures->beforeTax, QLatin1String(c.beforeTax)) << c.total;
    }
    // A blank or non-numeric total gives no figures; it does not throw.
    EXPECT_FALSE(kv::TaxFiguresFor(QString()).has_value());
    EXPECT_FALSE(kv::TaxFiguresFor(QStringLiteral("ten")).has_value());
}

TEST(CheckoutFigures, TenderButtonsAddTheirAmount)
{
    struct Case
    {
        const char* before;
        const char* caption;
        const char* after;
    };
    // A blank tender counts as zero. A "$" caption adds whole dollars and a "c" caption adds
    // cents, so "0.05" plus "10c" is "0.15". Whole tenders come back with two decimals: "3" plus
    // "$2" is "5.00".
    const Case cases[] = {{"", "$20", "20.00"},    {"20.00", "50c", "20.50"},  {"", "5c", "0.05"},
                          {"0.05", "10c", "0.15"}, {"1.00", "$100", "101.00"}, {"3", "$2", "5.00"}};
    for (const Case& c : cases) {
        EXPECT_EQ(kv::TenderAfterButton(QLatin1String(c.before), QLatin1String(c.caption)),
                  QLatin1String(c.after))
            << c.before << " + " << c.caption;
    }
    // Unlike TaxFiguresFor, a tender that cannot be read throws ConversionError.
    EXPECT_THROW(kv::TenderAfterButton(QStringLiteral("lots"), QStringLiteral("$5")),
                 kv::ConversionError);
}

TEST(CheckoutFigures, ChangeIsTenderedLessTotal)
{
    EXPECT_EQ(kv::ChangeFor(QStringLiteral("20.50"), QStringLiteral("17.00")),
              QStringLiteral("3.50"));
    // Change goes negative when too little is tendered: 5.00 less 17.00 is -12.00.
    EXPECT_EQ(kv::ChangeFor(QStringLiteral("5.00"), QStringLiteral("17.00")),
              QStringLiteral("-12.00"));
    // Blank, wordy and doubled-point tenders must each throw, and the message must say the value
    // is not a number.
    for (const char* tendered : {"", "five", "5..0"}) {
        try {
            kv::ChangeFor(QLatin1String(tendered), QStringLiteral("17.00"));
            ADD_FAILURE() << "accepted " << tendered;
        } catch (const kv::ConversionError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("is not a number"))) << tendered;
        }
    }
}

TEST(SaleLines, FillsTheFirstFreeLineAndIgnoresTheHundredAndFirst)
{
    kv::SaleLineTable sale;
    for (int i = 1; i <= kv::SaleLineTable::Capacity; ++i) {
        EXPECT_TRUE(sale.add(QStringLiteral("Item %1").arg(i), QStringLiteral("Bag"),
                             Decimal::fromCents(i)));
    }
    // The 101st add returns false and changes neither the count nor the last line.
    EXPECT_FALSE(
        sale.add(QStringLiteral("One too many"), QStringLiteral("Bag"), Decimal::fromCents(1)));
    EXPECT_EQ(sale.usedCount(), 100);
    EXPECT_EQ(sale.at(99).Item, QStringLiteral("Item 100"));
    sale.clear();
    EXPECT_EQ(sale.usedCount(), 0);
    EXPECT_EQ(sale.at(0).Price, Decimal());
    EXPECT_TRUE(sale.at(0).PriceType.isEmpty());
}

TEST(PriceChoice, CaptionsShowTwoBlanksTheDollarAndTwoDecimals)
{
    kv::PriceChoice choice;
    choice.description[0] = QStringLiteral("Small bag");
    choice.price[0] = *Decimal::parseAmount(QStringLiteral("12.5"));
    // The caption is the description, two spaces, a dollar sign and the price to two decimals, so
    // 12.5 becomes "Small bag  $12.50".
    EXPECT_EQ(choice.caption(0), QStringLiteral("Small bag  $12.50"));
    // A slot with nothing set gives an empty caption.
    EXPECT_TRUE(choice.caption(1).isEmpty());
}
