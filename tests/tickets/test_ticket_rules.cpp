// The rules a ticket's weights and prices follow before anything is stored:
// the live weight as the indicator meant it, the amount in a price box, the
// prices of each pricing mode and the checks every save makes.
#include "config/settings.h"
#include "core/errors.h"
#include "tickets/ticket_form.h"
#include "tickets/ticket_rules.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Each case pairs the indicator's raw string with the text the weight box should show. A plus
// sign, leading zeros, a trailing point and surrounding blanks are dropped, and a bare point gets
// a leading zero: "+00102340" becomes "102340" and ".5" becomes "0.5". A minus sign is kept,
// except on zero, so "-0000000" shows "0". Digits after a point are kept as sent, so "+0032.00"
// gives "32.00". Text that is not one number, such as "12A" or "1.2.3", comes back unchanged so
// the later conversion can refuse it.
TEST(LiveWeight, TheIndicatorsReadingAsItMeantIt)
{
    const struct
    {
        const char* latest;
        const char* box;
    } cases[] = {
        // A&D indicators: sign and leading zeros.
        {"+0032000", "32000"},
        {"+00102340", "102340"},
        {"-0000040", "-40"},
        {"+0000085", "85"},
        {"-0000000", "0"},
        // TOLEDO and DIGI DS770: a point after the last digit.
        {"32000.", "32000"},
        {"0.", "0"},
        // Decimals as sent, blanks around dropped.
        {"+0032.00", "32.00"},
        {"  102.34 ", "102.34"},
        {"0.5", "0.5"},
        {".5", "0.5"},
        {"85", "85"},
        // Not a number: left for the conversion to refuse.
        {"12A", "12A"},
        {"+", "+"},
        {"1.2.3", "1.2.3"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Streaming the raw string names the failing case in the test output.
        EXPECT_EQ(LiveWeightText(QLatin1String(c.latest)), QLatin1String(c.box)) << c.latest;
    }
}

// Net and price come from the boxes' exact figures; only the printing goes
// through printf's rounding of the nearest double.
TEST(BoxFigures, NetAndPriceAreExactFromTheBoxes)
{
    // The net is gross minus tare, printed with the given format. A nullptr net means a
    // ConversionError is expected. An empty gross or tare gives an empty net instead of an error.
    // Because the figures are exact, 0.3 minus 0.1 prints as "0.20". Blanks and a "+0032000"-style
    // reading are accepted. "inf" and "nan" are refused, although a plain double parse would read
    // them. 12.5 with no decimals is expected to print as "13".
    const struct
    {
        const char* gross;
        const char* tare;
        const char* format;
        const char* net; // nullptr: the gross or tare is no number
    } nets[] = {
        {"32000", "14200", "%0.0f", "17800"}, {"14200", "32000", "%0.0f", "-17800"},
        {"0.3", "0.1", "%0.2f", "0.20"},      {" 12.34 ", "2.3", "%0.2f", "10.04"},
        {"12.5", "0", "%0.0f", "13"},         {"+0032000", "0", "%0.0f", "32000"},
        {"", "14200", "%0.0f", ""},           {"32000", "", "%0.0f", ""},
        {"12A", "0", "%0.0f", nullptr},       {"inf", "0", "%0.0f", nullptr},
        {"32000", "nan", "%0.0f", nullptr},
    };
    for (const auto& c : nets) {
        // The call sits in a lambda so the same expression can go into either EXPECT_THROW or
        // EXPECT_EQ, depending on the case.
        const auto net = [&] {
            return NetText(QLatin1String(c.gross), QLatin1String(c.tare), QLatin1String(c.format));
        };
        if (c.net == nullptr) {
            EXPECT_THROW(net(), ConversionError) << c.gross << " - " << c.tare;
        } else {
            EXPECT_EQ(net(), QLatin1String(c.net)) << c.gross << " - " << c.tare;
        }
    }

    // PriceText multiplies net by price per unit and prints the symbol, a blank, then the product
    // to two decimals. For example, 17800 × 2 gives "$ 35600.00". In the third case 1.5 × 0.35 is
    // exactly 0.525, so it rounds up to "0.53". A zero net still prints "$ 0.00".
    const struct
    {
        const char* net;
        const char* pricePerUnit;
        const char* price;
    } prices[] = {
        {"17800", "2", "$ 35600.00"},
        {"17.8", "12.5", "$ 222.50"},
        // 0.525 exactly: a double product falls just below the half.
        {"1.5", "0.35", "$ 0.53"},
        {"0", "12.5", "$ 0.00"},
    };
    for (const auto& c : prices) {
        EXPECT_EQ(
            PriceText(QStringLiteral("$"), QLatin1String(c.net), QLatin1String(c.pricePerUnit)),
            QLatin1String(c.price))
            << c.net << " * " << c.pricePerUnit;
    }
    // A net that is not a number makes PriceText throw ConversionError rather than print a price.
    EXPECT_THROW(PriceText(QStringLiteral("$"), QStringLiteral("ten"), QStringLiteral("2")),
                 ConversionError);
}

// PriceAmount removes the given symbol and nothing else. The blank after "$" in "$ 35600.00"
// survives, and a box without the symbol is returned as it is. A symbol of several characters such
// as "NZ$" is removed whole. An empty symbol leaves "$12.50" untouched, and an empty box stays
// empty.
TEST(PriceBox, OnlyTheCurrencySymbolIsDropped)
{
    const struct
    {
        const char* box;
        const char* symbol;
        const char* amount;
    } cases[] = {
        {"$150.00", "$", "150.00"},
        {"150.00", "$", "150.00"},
        {"$ 35600.00", "$", " 35600.00"},
        {" 35600.00", "$", " 35600.00"},
        {"NZ$12.50", "NZ$", "12.50"},
        {"$12.50", "", "$12.50"},
        {"", "$", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PriceAmount(QString::fromUtf8(c.box), QString::fromUtf8(c.symbol)),
                  QString::fromUtf8(c.amount))
            << c.box;
    }
}

// Every case starts from a price per unit of "2" and a typed box of "$ 35600.00", with 25 as the
// per-ticket price. With no pricing mode, both fields come back empty. PricePerTicket keeps "2"
// and replaces the box with "$25.00", which has no blank after the symbol. PricePerTonne returns
// what was typed.
TEST(PriceBox, EachPricingModeStoresItsOwnPrice)
{
    const struct
    {
        const char* mode;
        const char* pricePerUnit;
        const char* priceBox;
    } cases[] = {
        {"", "", ""},
        {"PricePerTicket", "2", "$25.00"},
        {"PricePerTonne", "2", "$ 35600.00"},
    };
    for (const auto& c : cases) {
        // Settings and form are rebuilt for each case, so one mode's result cannot leak into the
        // next.
        SettingsRecord settings;
        settings.PricingMode = QLatin1String(c.mode);
        settings.PricePerTicket = QStringLiteral("25");
        TicketForm form;
        form.pricePerUnit = QStringLiteral("2");
        form.priceBox = QStringLiteral("$ 35600.00");
        // WithModePrices returns a new form; the one passed in is const and is only read.
        const TicketForm priced = WithModePrices(form, settings);
        EXPECT_EQ(priced.pricePerUnit, QLatin1String(c.pricePerUnit)) << c.mode;
        EXPECT_EQ(priced.priceBox, QLatin1String(c.priceBox)) << c.mode;
    }
}

// Under PricePerTonne the price box must hold a number above zero once the symbol is removed. A
// zero, an empty box, a lone symbol, a negative amount and letters are all refused. "150.00"
// without a symbol is accepted, and "$0.01" is the smallest accepted case here.
TEST(AcceptChecks, PricingPerUnitNeedsAPriceAboveZero)
{
    const struct
    {
        const char* priceBox;
        bool refused;
    } cases[] = {
        {"$0.00", true}, {"$ 0.00", true},   {"", true},        {"$", true},      {"$-5", true},
        {"$abc", true},  {"$ 35.00", false}, {"150.00", false}, {"$0.01", false},
    };
    for (const auto& c : cases) {
        TicketForm form;
        form.gross = QStringLiteral("32000");
        form.tare = QStringLiteral("14200");
        form.priceBox = QLatin1String(c.priceBox);
        SettingsRecord settings;
        settings.PricingMode = QStringLiteral("PricePerTonne");
        // Every refused case gets the same message; an accepted form gets an empty QString.
        EXPECT_EQ(AcceptProblem(form, false, true, settings),
                  c.refused ? QStringLiteral("No Product Selected or No Price To Pay") : QString())
            << c.priceBox;
    }
}

// Every save path: the message names what is wrong, or nothing for a ticket that may be stored.
TEST(SaveChecks, WeightsAndPricesAreStoredWholeAndTrue)
{
    // Each row is one save attempt. The name only labels the failing case, liveToTare is passed
    // straight to SaveProblem, and an empty message means the form may be stored. The limits shown
    // are 10 characters for gross and 6 for tare and net, and Price To Pay must stay below
    // 1,000,000 ("$ 999999.99" passes). GROSS ONLY does not compare gross with the tare box, but
    // its tare must still fit. A CYCLE WEIGH gross below a typed tare is refused. TARE ONLY below
    // zero is reported against the gross.
    const struct
    {
        const char* name;
        const char* weighType;
        bool liveToTare;
        const char* gross;
        const char* tare;
        const char* net;
        const char* pricePerUnit;
        const char* priceBox;
        const char* message; // empty: stored
    } cases[] = {
        {"one pass", "COMPLETE", false, "32000", "14200", "17800", "2", "$ 35600.00", ""},
        {"below the stored tare", "COMPLETE", false, "9000", "12500", "-3500", "", "$0.00",
         "The weight on the scale (9000) is below the stored tare (12500)."},
        {"tare following the scale above the first weight", "COMPLETE", true, "32000", "33000",
         "-1000", "", "$0.00",
         "The weight on the scale (33000) is above the first weight (32000)."},
        {"equal weights", "COMPLETE", false, "14200", "14200", "0", "", "$0.00", ""},
        {"first pass below a typed tare", "CYCLE WEIGH", false, "9000", "12500", "-3500", "",
         "$0.00", "below the stored tare"},
        {"gross only below the tare box", "GROSS ONLY", false, "9000", "14200", "-5200", "",
         "$0.00", ""},
        {"gross only below zero", "GROSS ONLY", false, "-40", "0", "-40", "", "$0.00",
         "Gross -40 is below zero"},
        {"tare only below zero", "TARE ONLY", false, "-40", "0", "-40", "", "$0.00",
         "Gross -40 is below zero"},
        {"typed tare below zero", "COMPLETE", false, "32000", "-5", "32005", "", "$0.00",
         "Tare -5 is below zero"},
        {"gross only of an empty box", "GROSS ONLY", false, "", "0", "0", "", "$0.00", ""},
        {"a gross that fits beside a tare that does not", "GROSS ONLY", false, "1234567890",
         "1234567890", "0", "", "$0.00",
         "Tare \"1234567890\" does not fit on the ticket, which holds 6 characters"},
        {"gross too long", "GROSS ONLY", false, "12345678901", "0", "0", "", "$0.00",
         "Gross \"12345678901\" does not fit on the ticket, which holds 10 characters"},
        {"net too long", "COMPLETE", false, "1200000", "40", "1199960", "", "$0.00",
         "Net \"1199960\" does not fit on the ticket, which holds 6 characters"},
        {"tare too long", "COMPLETE", false, "12345678", "1234567", "11111111", "", "$0.00",
         "Tare \"1234567\" does not fit on the ticket, which holds 6 characters"},
        {"first pass carries a long gross", "CYCLE WEIGH", false, "1200000", "0", "99999", "",
         "$0.00", ""},
        {"price per unit too long", "COMPLETE", false, "32000", "14200", "17800", "12345678901",
         "$ 1.00", "Price / Unit \"12345678901\" does not fit"},
        {"price of a million", "COMPLETE", false, "32000", "14200", "17800", "", "$1000000",
         "Price To Pay 1000000 is too large: a ticket takes prices below 1,000,000."},
        {"computed price of a million", "COMPLETE", false, "32000", "14200", "17800", "",
         "$ 1068000.00", "Price To Pay 1068000.00 is too large"},
        {"price just below a million", "COMPLETE", false, "32000", "14200", "17800", "",
         "$ 999999.99", ""},
        {"price text too long", "COMPLETE", false, "32000", "14200", "17800", "", "$0000000012.50",
         "Price To Pay \"0000000012.50\" does not fit"},
    };
    // One PricePerTonne settings record serves every row, so the price box is checked as a
    // per-unit price throughout.
    SettingsRecord settings;
    settings.PricingMode = QStringLiteral("PricePerTonne");
    for (const auto& c : cases) {
        TicketForm form;
        form.weighType = QLatin1String(c.weighType);
        form.gross = QLatin1String(c.gross);
        form.tare = QLatin1String(c.tare);
        form.net = QLatin1String(c.net);
        form.pricePerUnit = QLatin1String(c.pricePerUnit);
        form.priceBox = QLatin1String(c.priceBox);
        // Every row in the table gets its answer as a returned message, not as an exception.
        const QString problem = SaveProblem(form, c.liveToTare, settings);
        if (QLatin1String(c.message).isEmpty()) {
            EXPECT_EQ(problem, QString()) << c.name;
        } else {
            // A fragment is enough, since the full message may carry more wording; every refusal
            // must also end with the same closing sentence.
            EXPECT_TRUE(problem.contains(QLatin1String(c.message)))
                << c.name << ": " << problem.toStdString();
            EXPECT_TRUE(problem.endsWith(QStringLiteral("Nothing was stored."))) << c.name;
        }
    }

    // Unlike the table rows, a gross that cannot be read as a number makes SaveProblem throw
    // ConversionError instead of returning a message.
    TicketForm unreadable;
    unreadable.weighType = QStringLiteral("GROSS ONLY");
    unreadable.gross = QStringLiteral("12A");
    unreadable.tare = QStringLiteral("0");
    EXPECT_THROW(SaveProblem(unreadable, false, settings), ConversionError);
}

} // namespace
