// The four reports over a small site, line by line, and what they do with
// missing weights, bad figures, many products and items, and a cancel.
#include "config/settings.h"
#include "core/errors.h"
#include "db/database.h"
#include "report_site.h"
#include "reports/report_builders.h"
#include "reports/report_output.h"
#include "support/db_fixture.h"
#include "support/scripted_platform.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kv;
using namespace kvtest;

namespace {

// December 2026 as report titles write it: day and month without leading zeros, a two-digit year
// and two spaces before "To".
const QString Title = QStringLiteral("From 1/12/26  To 31/12/26");
// Each cell is "column:text" and cells are joined by " | ". The Dir and Value columns sit in
// different places in the goods and client reports, so they are left as %1 and %2 and filled at
// each use: Heading.arg(35).arg(-42) for goods and Heading.arg(34).arg(-43) for client.
const QString Heading = QStringLiteral(
    "0:Date | 6:Time | 10:Ticket | 15:Rego | 21:Goods | -33:Net | %1:Dir | %2:Value | 44:Order | "
    "51:Site");

// Each test starts from the fixture's database with the site settings applied and the small site's
// tickets, names and sales already written.
class Reports : public DbFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because FillSmallSite writes through db().
        DbFixture::SetUp();
        UseSiteSettings();
        FillSmallSite(db());
    }

    // Builds a request covering all of December 2026, which is where the small site's tickets
    // fall. The request is detailed unless the caller passes false.
    static ReportRequest december(ReportKind kind, bool detailed = true)
    {
        ReportRequest request;
        request.kind = kind;
        request.from = QDate(2026, 12, 1);
        request.to = QDate(2026, 12, 31);
        request.detailed = detailed;
        return request;
    }

    // Moves the December request into January 2027, where the small site has no tickets. Reports
    // then show only their fixed lines and zero totals.
    static ReportRequest emptyJanuary(ReportKind kind)
    {
        ReportRequest request = december(kind);
        request.from = QDate(2027, 1, 1);
        request.to = QDate(2027, 1, 31);
        return request;
    }

    // Messages the reports show are recorded here and read back with textsOf("message"). They pile
    // up over a test, so later checks must allow for what earlier builds have already told.
    ScriptedPlatform* const m_presenter = &TestPlatform();
};

// The expected detail rows. In the goods and client reports only the Dir and Value positions
// differ, so they are left as %1 and %2 here too. The value text carries its own trailing space
// before the separator.
const QString AcmeGravel1 = QStringLiteral(
    "0:01/12/26 | 6:08:15 | 10:000101 | 15:ABC123 | 21:Gravel | -33:12000 | %1:I | %2:$120.00  | "
    "44:PO1 | 51:North");
const QString AcmeGravel2 = QStringLiteral(
    "0:02/12/26 | 6:09:00 | 10:000102 | 15:XYZ789 | 21:Gravel | -33:3000 | %1:O | %2:$30.00  | "
    "44:PO2 | 51:South");
// Topsoil has no Order or Site, so its line stops after Value. Users apply chopped(3) to drop the
// trailing " | ".
const QString AcmeTopsoil = QStringLiteral(
    "0:05/12/26 | 6:12:00 | 10:000105 | 15:ABC123 | 21:Topsoil | -33:0 | %1:I | %2:$25.00  | ");

} // namespace

TEST_F(Reports, GoodsReportDetailedAndSummary)
{
    // Ticket 000103 is open and 000104 has no weights. The goods report tells one message for
    // each, in this order.
    const QStringList messages{
        "Inwards without Outwards Cycle Weigh on Ticket 000103. Weight will be ignored",
        "Weight field on Ticket 000104 missing - Report may be inaccurate"};

    // Gravel: 12000 in, 3000 out. Sand has an open ticket and one without
    // weights: both messages, no total. Topsoil stays at 0 despite its value.
    const ReportDocument detailed = ProductReport(db(), december(ReportKind::Goods));
    // Gravel's total is 12000 - 3000 = 9000, because the "O" ticket subtracts. Values add whatever
    // the direction: 120 + 30 = 150. The detailed layout ends with two blank lines after the
    // total.
    EXPECT_EQ(DocumentLines(detailed),
              (QStringList{"GOODS REPORT " + Title, "", Heading.arg(35).arg(-42) + " | 58:Note",
                           AcmeGravel1.arg(35).arg(-43), AcmeGravel2.arg(35).arg(-43), "",
                           "0:Gravel | -33:9000 | 34:Kg | -43:$150.00 ", "", ""}));
    EXPECT_EQ(m_presenter->textsOf("message"), messages);

    const ReportDocument summary = ProductReport(db(), december(ReportKind::Goods, false));
    EXPECT_EQ(DocumentLines(summary),
              (QStringList{"GOODS REPORT " + Title, "",
                           "0:Gravel | -33:9000 | 34:Kg | -43:$150.00 ", ""}));
    // The summary judges the same tickets again, so the presenter now holds the two messages
    // twice.
    EXPECT_EQ(m_presenter->textsOf("message"), messages + messages);

    // With no tickets there are no detail rows and no total row, only the title, a blank line, the
    // heading and a closing blank line.
    EXPECT_EQ(DocumentLines(ProductReport(db(), emptyJanuary(ReportKind::Goods))),
              (QStringList{"GOODS REPORT From 1/1/27  To 31/1/27", "",
                           Heading.arg(35).arg(-42) + " | 58:Note", ""}));
}

TEST_F(Reports, GoodsWeightsInTonnesUseTwoDecimals)
{
    // Settings.Units changes both the unit word and the number format of the weights.
    Settings.Units = QStringLiteral("Tonnes");
    // Ticket 000101 becomes 20.5 - 8.25 = 12.25 t and the outward ticket 000102 becomes 10 - 7 = 3
    // t, so Gravel totals 12.25 - 3 = 9.25 t. Values are untouched at $150.00.
    db().execute(QStringLiteral("UPDATE \"Tickets\" SET \"FIRSTWGT\" = '8.25', \"SECONDWGT\" = "
                                "'20.5' WHERE \"TICKETNO\" = '000101'"));
    db().execute(QStringLiteral("UPDATE \"Tickets\" SET \"FIRSTWGT\" = '7', \"SECONDWGT\" = "
                                "'10' WHERE \"TICKETNO\" = '000102'"));
    const ReportDocument summary = ProductReport(db(), december(ReportKind::Goods, false));
    EXPECT_EQ(DocumentLines(summary).value(2), "0:Gravel | -33:9.25 | 34:Tonnes | -43:$150.00 ");
}

// Figures whose sum a double carries just below the half: 55 times 0.1 kg
// adds up to 5.4999999999999964, 19 times 0.105 to 1.9949999999999999.
TEST_F(Reports, TotalsAreTheExactSumsOfTheirFigures)
{
    // Lime is a product with no other tickets, so its total comes only from the 55 tickets below.
    InsertName(db(), QStringLiteral("Products"), QStringLiteral("NAME"), QStringLiteral("Lime"));
    for (int n = 0; n < 55; ++n) {
        // The ticket numbers run 000300 to 000354, zero-padded to six digits. Each ticket nets
        // 0.1, and only the first 19 carry a price of 0.105. The exact sums, 5.5 and 1.995, must
        // round up to 6 and $2.00. Double sums would give 5 and $1.99.
        InsertTicket(db(), {QStringLiteral("%1").arg(300 + n, 6, 10, QLatin1Char('0')), "20261220",
                            "10:00:00", "EMPTY1", "Bell Civil", "Lime", "", "0.1", "0.1", "I",
                            n < 19 ? "0.105" : "", "C"});
    }
    const QString total = QStringLiteral("0:Lime | -33:6 | 34:Kg | -43:$2.00 ");
    // The summary and the detailed form must reach the same exact total.
    for (const bool detailed : {false, true}) {
        EXPECT_TRUE(DocumentLines(ProductReport(db(), december(ReportKind::Goods, detailed)))
                        .contains(total))
            << (detailed ? "detailed" : "summary");
    }
    ReportRequest client = december(ReportKind::Client, false);
    client.client = QStringLiteral("Bell Civil");
    client.product = QStringLiteral("Lime");
    // The client report writes its total without the trailing space that the goods report adds.
    EXPECT_TRUE(
        DocumentLines(*ClientReport(db(), client)).contains("0:Lime | -33:6 | 34:Kg | -43:$2.00"));
}

TEST_F(Reports, ClientReportDetailedSummaryAndFiltered)
{
    ReportRequest request = december(ReportKind::Client);
    request.client = QStringLiteral("Acme Haulage");
    // The client title has four spaces on each side of the date range and names the client.
    const QString title = "CLIENT REPORT    " + Title + "    Client: Acme Haulage";
    // The "O" ticket lowers Gravel; Topsoil has weight 0 but a value, so it is listed.
    const QStringList totals{"0:Gravel | -33:9000 | 34:Kg | -43:$150.00",
                             "0:Topsoil | -33:0 | 34:Kg | -43:$25.00"};
    // The detailed client report lists all three of Acme's tickets. Its totals follow a blank
    // line, one row per product.
    EXPECT_EQ(DocumentLines(*ClientReport(db(), request)),
              (QStringList{title, "", Heading.arg(34).arg(-43) + " | 58:Note",
                           AcmeGravel1.arg(34).arg(-43), AcmeGravel2.arg(34).arg(-43),
                           AcmeTopsoil.arg(34).arg(-43).chopped(3), ""} +
               totals));

    request.detailed = false;
    // A product filter combined with the summary form leaves the title, two blank lines and that
    // product's total.
    request.product = QStringLiteral("Gravel");
    EXPECT_EQ(DocumentLines(*ClientReport(db(), request)),
              (QStringList{title, "", "", totals.first()}));

    // An open ticket and one without weights count nothing and stop nothing.
    request.client = QStringLiteral("Bell Civil");
    request.product = QStringLiteral("All");
    // mid(2) skips the title and first blank line. Sand's only countable figure is its $15.00
    // value. Neither the open ticket nor the weightless one stops the report.
    EXPECT_EQ(DocumentLines(*ClientReport(db(), request)).mid(2),
              (QStringList{"", "0:Sand | -33:0 | 34:Kg | -43:$15.00"}));

    ReportRequest empty = emptyJanuary(ReportKind::Client);
    empty.client = QStringLiteral("Acme Haulage");
    // mid(1) skips the title, whose dates differ for January.
    EXPECT_EQ(DocumentLines(*ClientReport(db(), empty)).mid(1),
              (QStringList{"", Heading.arg(34).arg(-43) + " | 58:Note", ""}));
    // The client report shows no messages, not even for Bell Civil's open and weightless tickets.
    EXPECT_TRUE(m_presenter->texts().isEmpty());
}

TEST_F(Reports, ClientReportWithoutAClientSaysSoAndWritesNothing)
{
    // Without a client the builder returns no document, and it shows a message in place of one.
    EXPECT_FALSE(ClientReport(db(), december(ReportKind::Client)).has_value());
    EXPECT_EQ(m_presenter->textsOf("message"), QStringList{"Select a Client"});
}

TEST_F(Reports, TruckReportCountsEveryDirectionAndAlwaysTotals)
{
    const QString title = "KELVAMORAN TRUCK REPORT " + Title;
    const QString heading = QStringLiteral("0:Truck ID | -12:Weight | 21:Value");
    // XYZ789's "O" ticket adds like any other; open and weightless tickets add only their value.
    EXPECT_EQ(DocumentLines(TruckReport(db(), december(ReportKind::Truck))),
              (QStringList{title, "", heading, "0:ABC123 | -12:12000 | 13:Kg | 21:$ 145.00",
                           "0:XYZ789 | -12:3000 | 13:Kg | 21:$  45.00", "",
                           "0:Total: | -12:15000 | 13:Kg | 21:$ 190.00"}));
    // Even with no tickets the total row is written, with zeros.
    EXPECT_EQ(DocumentLines(TruckReport(db(), emptyJanuary(ReportKind::Truck))).mid(1),
              (QStringList{"", heading, "", "0:Total: | -12:0 | 13:Kg | 21:$   0.00"}));
}

TEST_F(Reports, WeightsFollowTheSiteUnitsAndUncountedWeightsAreTold)
{
    // February 2027 at a site that weighs in the units of the case: Clean Fill
    // 12.34 t + 5.50 t, Rubble 0.40 t, an open Rubble ticket and a Clean Fill
    // ticket whose weights were never stored, all on one truck.
    InsertName(db(), QStringLiteral("Products"), QStringLiteral("NAME"), "Clean Fill");
    InsertName(db(), QStringLiteral("Products"), QStringLiteral("NAME"), "Rubble");
    InsertName(db(), QStringLiteral("Clients"), QStringLiteral("NAME"), "Civic Works");
    InsertName(db(), QStringLiteral("Trucks"), QStringLiteral("REGO"), "TIP01");
    // Deletes the February 2027 tickets and writes them again, so each case starts from the same
    // five tickets. Only the weight format changes between runs.
    const auto fillTickets = [this](double scale) {
        db().execute(QStringLiteral("DELETE FROM \"Tickets\" WHERE \"DATE\" LIKE '202702%'"));
        // At scale 1 weights are written in tonnes with two decimals. Otherwise they are whole
        // multiples: w(12.34) at 1000 gives "12340". An empty argument list is written as "".
        const auto w = [scale](double tonnes) {
            return scale == 1.0 ? QString::asprintf("%0.2f", tonnes)
                                : QString::asprintf("%0.0f", tonnes * scale);
        };
        const QString client = QStringLiteral("Civic Works");
        InsertTicket(db(), {"000201", "20270201", "08:00:00", "TIP01", client, "Clean Fill", w(8),
                            w(20.34), w(12.34), "I", "50.00", "C"});
        InsertTicket(db(), {"000202", "20270202", "08:00:00", "TIP01", client, "Clean Fill", w(10),
                            w(15.5), w(5.5), "I", "22.00", "C"});
        InsertTicket(db(), {"000203", "20270203", "08:00:00", "TIP01", client, "Rubble", w(9.6),
                            w(10), w(0.4), "I", "4.00", "C"});
        // Ticket 000204 has a first weight, no second weight and status "I". It is the open ticket
        // behind the message in open.
        InsertTicket(db(), {"000204", "20270204", "08:00:00", "TIP01", client, "Rubble", w(9), "",
                            "", "I", "", "I"});
        // Ticket 000205 has no weights at all. It produces the missing message.
        InsertTicket(db(), {"000205", "20270205", "08:00:00", "TIP01", client, "Clean Fill", "", "",
                            "", "I", "", "C"});
    };
    const QString open = QStringLiteral(
        "Inwards without Outwards Cycle Weigh on Ticket 000204. Weight will be ignored");
    const QString missing =
        QStringLiteral("Weight field on Ticket 000205 missing - Report may be inaccurate");

    struct Case
    {
        QString units;
        ReportKind kind;
        bool detailed;
        QStringList totals; // the total rows' texts
        QStringList messages;
    };
    // Clean Fill totals 12.34 + 5.50 = 17.84 t at $50 + $22 = $72. Rubble totals 0.40 t at $4. The
    // truck sums both: 18.24 t and $76. The goods report tells 000205 (Clean Fill) before 000204
    // (Rubble), while the truck report tells them in ticket order. The client report tells
    // neither.
    const std::vector<Case> cases{
        {"Tonnes",
         ReportKind::Client,
         false,
         {"Clean Fill|17.84|Tonnes|$72.00", "Rubble|0.40|Tonnes|$4.00"},
         {}},
        {"Kg",
         ReportKind::Client,
         false,
         {"Clean Fill|17840|Kg|$72.00", "Rubble|400|Kg|$4.00"},
         {}},
        {"Tonnes",
         ReportKind::Client,
         true,
         {"Clean Fill|17.84|Tonnes|$72.00", "Rubble|0.40|Tonnes|$4.00"},
         {}},
        {"Tonnes",
         ReportKind::Goods,
         false,
         {"Clean Fill|17.84|Tonnes|$72.00 ", "Rubble|0.40|Tonnes|$4.00 "},
         {missing, open}},
        {"Kg",
         ReportKind::Goods,
         true,
         {"Clean Fill|17840|Kg|$72.00 ", "Rubble|400|Kg|$4.00 "},
         {missing, open}},
        {"Tonnes",
         ReportKind::Truck,
         true,
         {"TIP01|18.24|Tonnes|$  76.00", "Total:|18.24|Tonnes|$  76.00"},
         {open, missing}},
        {"Kg",
         ReportKind::Truck,
         true,
         {"TIP01|18240|Kg|$  76.00", "Total:|18240|Kg|$  76.00"},
         {open, missing}},
    };
    for (const Case& c : cases) {
        // Names the kind and units in any failure, since every case shares the same assertions.
        const std::string label =
            (ReportKindWord(c.kind) + QLatin1Char(' ') + c.units).toStdString();
        Settings.Units = c.units;
        fillTickets(c.units == QLatin1String("Tonnes") ? 1.0 : 1000.0);
        ReportRequest request;
        request.kind = c.kind;
        request.from = QDate(2027, 2, 1);
        request.to = QDate(2027, 2, 28);
        request.client = QStringLiteral("Civic Works");
        request.detailed = c.detailed;
        // Counts the messages told so far, so that mid(told) below holds only this case's
        // messages.
        const qsizetype told = m_presenter->textsOf("message").size();
        // Every case sets a client, so a document is expected and the optional is dereferenced.
        const ReportDocument document = *BuildReport(db(), request);
        QStringList totals;
        // The first CSV field names the row's kind. Only "Total" rows and the truck report's
        // "Truck" rows are compared, with their shown texts joined by "|".
        for (const ReportRow& row : document.rows) {
            if (row.csv.value(0) == QLatin1String("Total") ||
                row.csv.value(0) == QLatin1String("Truck")) {
                totals << row.texts.join(QLatin1Char('|'));
            }
        }
        EXPECT_EQ(totals, c.totals) << label;
        EXPECT_EQ(m_presenter->textsOf("message").mid(told), c.messages) << label;
    }
}

TEST_F(Reports, ItemReportTakingsAndSalesPerPrice)
{
    // The item report closes with a rule of 71 underscores.
    const QString underscores(71, QLatin1Char('_'));
    // ACCOUNT reaches only the total; "Pie - Veg" is found on the second Pie;
    // the Cheese pie matches no price and is in no item row.
    EXPECT_EQ(DocumentLines(ItemReport(db(), december(ReportKind::Item))),
              (QStringList{"ITEM REPORT " + Title, "", "0:CASH | -18:4.00", "0:VISA | -18:4.00",
                           "0:MASTERCARD | -18:7.70", "0:CHEQUE | -18:3.30", "0:EFT | -18:5.50", "",
                           "0:Total Takings | -18:31.10", "0:Total GST | -18:2.82", "",
                           "0:Coffee - Small | -20:2 | -26:8.00",
                           "0:Coffee - Large | -20:1 | -26:5.50", "0:Pie - Meat | -20:1 | -26:7.70",
                           "0:Pie - Veg | -20:1 | -26:6.60", "", "", "", underscores}));
    // mid(2, 8) takes the eight lines after the title and blank line. Each payment line is still
    // written, at 0.00, when there are no sales.
    EXPECT_EQ(DocumentLines(ItemReport(db(), emptyJanuary(ReportKind::Item))).mid(2, 8),
              (QStringList{"0:CASH | -18:0.00", "0:VISA | -18:0.00", "0:MASTERCARD | -18:0.00",
                           "0:CHEQUE | -18:0.00", "0:EFT | -18:0.00", "",
                           "0:Total Takings | -18:0.00", "0:Total GST | -18:0.00"}));
}

TEST_F(Reports, ManyProductsAndItemsAreAllCounted)
{
    // Adds 600 products, P0001 to P0600, and 250 items, I0001 to I0250, using PostgreSQL's
    // generate_series and lpad.
    db().execute(QStringLiteral("INSERT INTO \"Products\" (\"NAME\") SELECT 'P' || lpad(n::text, "
                                "4, '0') FROM generate_series(1, 600) n"));
    db().execute(QStringLiteral("INSERT INTO \"Items\" (\"Name\", \"Price 1 Desc\") SELECT 'I' || "
                                "lpad(n::text, 4, '0'), 'Each' FROM generate_series(1, 250) n"));
    // The ticket and the sale use the last product and the last item. Both reports must still find
    // them at the end of the long lists.
    InsertTicket(db(), {"000200", "20261215", "10:00:00", "ABC123", "Acme Haulage", "P0600", "1000",
                        "3000", "2000", "I", "50.00", "C"});
    InsertSale(db(), "20261215", "10:00:00", "I0250", "9.90", "0.90", "CASH", "Each");

    ReportRequest client = december(ReportKind::Client, false);
    client.client = QStringLiteral("Acme Haulage");
    EXPECT_TRUE(DocumentLines(*ClientReport(db(), client))
                    .contains("0:P0600 | -33:2000 | 34:Kg | -43:$50.00"));
    EXPECT_TRUE(DocumentLines(ItemReport(db(), december(ReportKind::Item)))
                    .contains("0:I0250 - Each | -20:1 | -26:9.90"));
}

TEST_F(Reports, AFigureThatIsNotANumberStopsTheReport)
{
    // A price that is no number on ticket 000102 is written straight into the table.
    db().execute(QStringLiteral(
        "UPDATE \"Tickets\" SET \"PRICETOPAY\" = 'abc' WHERE \"TICKETNO\" = '000102'"));
    try {
        TruckReport(db(), december(ReportKind::Truck));
        // Reached only if the truck report returns without throwing.
        FAIL() << "no conversion error";
    } catch (const ConversionError& error) {
        // The message quotes the bad text and names the ticket it came from.
        EXPECT_EQ(error.message(),
                  "'abc' is not a valid floating point value (value of ticket 000102)");
    }
    ReportRequest client = december(ReportKind::Client);
    client.client = QStringLiteral("Acme Haulage");
    EXPECT_THROW(ClientReport(db(), client), ConversionError);
    // The goods report leaves a bad value out of its total, but cannot show it in a detail row.
    EXPECT_EQ(DocumentLines(ProductReport(db(), december(ReportKind::Goods, false))).value(2),
              "0:Gravel | -33:9000 | 34:Kg | -43:$120.00 ");
    EXPECT_THROW(ProductReport(db(), december(ReportKind::Goods)), ConversionError);
}

TEST_F(Reports, TheOperatorCanStopALongReport)
{
    // Adds 6000 Gravel tickets, 001000 to 006999, with weights 1000 and 2000 and no NET value.
    // They show that the net is taken from the two weights.
    db().execute(QStringLiteral(
        "INSERT INTO \"Tickets\" (\"TICKETNO\", \"DATE\", \"REGO\", \"GOODS\", \"FIRSTWGT\", "
        "\"SECONDWGT\", \"PRICETOPAY\") SELECT lpad(n::text, 6, '0'), '20261220', 'ABC123', "
        "'Gravel', '1000', '2000', '1.00' FROM generate_series(1000, 6999) n"));
    std::vector<int> calls;
    // The callback gets the count of rows read so far. Returning false stops the report, and here
    // that happens on the second call.
    const auto stopAtSecond = [&calls](int rowsRead) {
        calls.push_back(rowsRead);
        return calls.size() < 2;
    };
    EXPECT_THROW(ProductReport(db(), december(ReportKind::Goods), stopAtSecond), ReportCancelled);
    // The callback is called every 2000 rows, so it sees 2000 and then 4000.
    EXPECT_EQ(calls, (std::vector<int>{2000, 4000}));

    calls.clear();
    const auto goOn = [&calls](int rowsRead) {
        calls.push_back(rowsRead);
        return true;
    };
    const QStringList lines = DocumentLines(ProductReport(db(), december(ReportKind::Goods), goOn));
    // The new tickets add 6000 × 1000 kg and 6000 × $1.00 to the small site's 9000 and $150. The
    // total row sits third from the end, before the two closing blank lines.
    EXPECT_EQ(lines.value(lines.size() - 3), "0:Gravel | -33:6009000 | 34:Kg | -43:$6150.00 ");
    // Three calls, at 2000, 4000 and 6000 rows.
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(Reports, CsvHasAHeaderAndTheValuesOfEachRow)
{
    // CUSTOM2 feeds the Site column. A comma and quotes test that CSV quoting doubles the inner
    // quotes.
    db().execute(QStringLiteral("UPDATE \"Tickets\" SET \"CUSTOM2\" = 'Lot 4, \"B\" side' WHERE "
                                "\"TICKETNO\" = '000101'"));
    // What a row shows, as its CSV record holds it: money without the symbol
    // and the padding, dates as yyyy-mm-dd.
    const auto asCsv = [](QString text) {
        // "$  45.00" gives "45.00", because the padding and an optional trailing space are
        // dropped.
        static const QRegularExpression money(QStringLiteral("^\\$ *(-?[0-9.]+) ?$"));
        // "01/12/26" gives "2026-12-01".
        static const QRegularExpression date(QStringLiteral("^(\\d\\d)/(\\d\\d)/(\\d\\d)$"));
        if (const QRegularExpressionMatch m = money.match(text); m.hasMatch()) {
            return m.captured(1);
        }
        if (const QRegularExpressionMatch m = date.match(text); m.hasMatch()) {
            return QStringLiteral("20%1-%2-%3").arg(m.captured(3), m.captured(2), m.captured(1));
        }
        return text;
    };
    for (const ReportKind kind :
         {ReportKind::Goods, ReportKind::Client, ReportKind::Truck, ReportKind::Item}) {
        ReportRequest request = december(kind);
        request.client = QStringLiteral("Acme Haulage");
        const ReportDocument document = *BuildReport(db(), request);
        int records = 0;
        for (const ReportRow& row : document.rows) {
            // Title, heading and blank rows carry no CSV record.
            if (row.csv.isEmpty()) {
                continue;
            }
            ++records;
            // Every record has one field per header column.
            ASSERT_EQ(row.csv.size(), document.csvHeader.size());
            QStringList shown;
            for (const QString& text : row.texts) {
                if (!text.isEmpty()) {
                    shown << asCsv(text);
                }
            }
            // Drops the row kind, then the empty fields, because the shown texts skip empty cells.
            QStringList fields = row.csv.mid(1);
            fields.removeAll(QString());
            EXPECT_EQ(fields, shown) << ReportKindWord(kind).toStdString();
        }
        // Each of the four kinds must write at least one record.
        EXPECT_GT(records, 0);
    }

    ReportRequest goods = december(ReportKind::Goods);
    const QByteArray csv = ReportCsv(*BuildReport(db(), goods));
    // Lines end in CRLF. Units are empty on detail rows and "Kg" only on the total.
    EXPECT_EQ(csv, "Row,Date,Time,Ticket,Rego,Goods,Net,Units,Dir,Value ($),Order,Site,Note\r\n"
                   "Detail,2026-12-01,08:15,000101,ABC123,Gravel,12000,,I,120.00,PO1,"
                   "\"Lot 4, \"\"B\"\" side\",\r\n"
                   "Detail,2026-12-02,09:00,000102,XYZ789,Gravel,3000,,O,30.00,PO2,South,\r\n"
                   "Total,,,,,Gravel,9000,Kg,,150.00,,,\r\n");
}

TEST_F(Reports, CsvKeepsTextAsTextAndFiguresAsPlainNumbers)
{
    struct Case
    {
        QString custom; // a text column
        QByteArray customCell;
        QString net; // a figure column, as stored (six characters at most)
        QByteArray netCell;
    };
    // A spreadsheet takes a cell beginning with = + - @ tab or CR for a formula;
    // a figure that is a number is written as a plain one.
    const std::vector<Case> cases{
        {"=1+2", "'=1+2", "=1+2", "'=1+2"},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"", "-250",
         "-250"},
        {"+61 7 5555 0000", "'+61 7 5555 0000", "+2500", "2500"},
        {"-5 bags", "'-5 bags", "-5 t", "'-5 t"},
        {"@SUM(A1)", "'@SUM(A1)", "@A1", "'@A1"},
        {"\tcmd", "'\tcmd", "\t1", "1"},
        {"\rcmd", "\"'\rcmd\"", "\r=1", "\"'\r=1\""},
        {"a=b", "a=b", "700.5 ", "700.5"},
        {"-250", "'-250", "1,000", "1000"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        // CUSTOM1 feeds the Order column and NET the Net column. Both are bound through ?
        // placeholders.
        db().execute(QStringLiteral("UPDATE \"Tickets\" SET \"CUSTOM1\" = ?, \"NET\" = ? WHERE "
                                    "\"TICKETNO\" = '000101'"),
                     {c.custom, c.net});
        const QByteArray csv = ReportCsv(*BuildReport(db(), december(ReportKind::Goods)));
        // Only ticket 000101's detail record is compared. Its other fields stay fixed through
        // every case.
        const QByteArray expected = "Detail,2026-12-01,08:15,000101,ABC123,Gravel," + c.netCell +
                                    ",,I,120.00," + c.customCell + ",North,\r\n";
        EXPECT_TRUE(csv.contains(expected))
            << c.custom.toStdString() << " / " << c.net.toStdString() << "\n"
            << csv.toStdString();
    }

    // Captions come from the settings: text too, and the money column names the currency.
    Settings.CustomLabel[1] = QStringLiteral("=Order");
    Settings.CurrencySymbol = QStringLiteral("£");
    EXPECT_TRUE(ReportCsv(*BuildReport(db(), december(ReportKind::Goods)))
                    .startsWith("Row,Date,Time,Ticket,Rego,Goods,Net,Units,Dir,Value (£),'=Order,"
                                "Site,Note\r\n"));
    // The truck report's CSV also names the currency in its money column.
    EXPECT_EQ(ReportCsv(TruckReport(db(), december(ReportKind::Truck))),
              "Row,Truck ID,Weight,Units,Value (£)\r\n"
              "Truck,ABC123,12000,Kg,145.00\r\n"
              "Truck,XYZ789,3000,Kg,45.00\r\n"
              "Total,Total:,15000,Kg,190.00\r\n");
    EXPECT_TRUE(ReportCsv(ItemReport(db(), december(ReportKind::Item)))
                    .startsWith("Row,Description,Count,Amount (£)\r\n"
                                "Payment,CASH,,4.00\r\n"));
}

TEST(ReportFileNames, NameTheKindAndTheDates)
{
    ReportRequest request;
    request.kind = ReportKind::Truck;
    request.from = QDate(2026, 12, 1);
    request.to = QDate(2026, 12, 31);
    // The name is the kind in lower case, "-report-", the two dates as yyyymmdd and the given
    // extension.
    EXPECT_EQ(ProposedReportFileName(request, "csv"), "truck-report-20261201-20261231.csv");
    request.kind = ReportKind::Goods;
    EXPECT_EQ(ProposedReportFileName(request, "pdf"), "goods-report-20261201-20261231.pdf");
}

TEST_F(Reports, SummariesTotalOddFiguresByTheSameRulesInEveryLocale)
{
    // Figures the server leaves to the program: grouped thousands, blanks around
    // digits, a sign, a value that is no number at all.
    InsertTicket(db(), {"000110", "20261220", "10:00:00", "XYZ789", "Acme Haulage", "Gravel",
                        " 1000 ", "+2500", "1500", "I", "1,000.50", "C"});
    InsertTicket(db(), {"000111", "20261221", "10:00:00", "ABC123", "Acme Haulage", "Gravel", "",
                        "700.5", "700.5", "O", "", "C"});
    InsertTicket(db(), {"000112", "20261222", "10:00:00", "EMPTY1", "Bell Civil", "Mulch", "1,000",
                        "3000", "2000", "I", " 12.25", "C"});
    const auto totalRows = [](const ReportDocument& document) {
        QStringList rows;
        for (const ReportRow& row : document.rows) {
            if (row.csv.value(0) == QLatin1String("Total")) {
                rows << row.texts.join(QLatin1Char('|'));
            }
        }
        return rows;
    };
    // Gravel: 12000 - 3000 + 1500 - 700.5; Mulch: 3000 - 1000.
    const QStringList goods{"Gravel|9800|Kg|$1150.50 ", "Mulch|2000|Kg|$12.25 "};
    // The detailed form judges every ticket itself: the summary must agree with it.
    EXPECT_EQ(totalRows(ProductReport(db(), december(ReportKind::Goods))), goods);
    EXPECT_EQ(totalRows(ProductReport(db(), december(ReportKind::Goods, false))), goods);
    // A value that is no number is left out of the summary silently.
    db().execute(QStringLiteral(
        "UPDATE \"Tickets\" SET \"PRICETOPAY\" = 'n/a' WHERE \"TICKETNO\" = '000111'"));
    EXPECT_EQ(totalRows(ProductReport(db(), december(ReportKind::Goods, false))), goods);
    // A zero price, because the truck report throws on a value that is no number.
    db().execute(QStringLiteral(
        "UPDATE \"Tickets\" SET \"PRICETOPAY\" = '0' WHERE \"TICKETNO\" = '000111'"));
    // 12700.5 and 19200.5 round away from zero.
    const QStringList trucks{"ABC123|12701|Kg|$ 145.00", "EMPTY1|2000|Kg|$  12.25",
                             "XYZ789|4500|Kg|$ 1045.50", "Total:|19201|Kg|$ 1202.75"};
    const auto truckRows = [](const ReportDocument& document) {
        QStringList rows;
        for (const ReportRow& row : document.rows) {
            if (!row.csv.isEmpty()) {
                rows << row.texts.join(QLatin1Char('|'));
            }
        }
        return rows;
    };
    EXPECT_EQ(truckRows(TruckReport(db(), december(ReportKind::Truck))), trucks);

    // Where the decimal separator is a comma every figure is judged by the program.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    db().execute(QStringLiteral("UPDATE \"Tickets\" SET \"PRICETOPAY\" = '1.000,50', "
                                "\"FIRSTWGT\" = '1000' WHERE \"TICKETNO\" = '000110'"));
    db().execute(QStringLiteral(
        "UPDATE \"Tickets\" SET \"FIRSTWGT\" = '1.000' WHERE \"TICKETNO\" = '000112'"));
    db().execute(QStringLiteral(
        "UPDATE \"Tickets\" SET \"SECONDWGT\" = '700,5' WHERE \"TICKETNO\" = '000111'"));
    EXPECT_EQ(totalRows(ProductReport(db(), december(ReportKind::Goods, false))), goods);
    EXPECT_EQ(truckRows(TruckReport(db(), december(ReportKind::Truck))), trucks);
    // Sets the default locale back to English (Australia), so later tests read figures with a
    // decimal point.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
}

TEST_F(Reports, CrossingsReportTellsEachCrossingsStateAndTotalsThem)
{
    const QDate day(2026, 12, 10);
    // Six crossings are written on the given day.
    FillCrossings(db(), day);
    ReportRequest request;
    request.kind = ReportKind::Crossings;
    request.from = request.to = day;
    // States such as waiting and on the scale are judged against the time CrossingsNow gives for
    // that day.
    request.now = CrossingsNow(day);
    struct Case
    {
        bool unweighedOnly;
        QStringList states;
        QString totals;
    };
    // When only unweighed crossings are listed, the totals count only those listed, one of which
    // was interrupted.
    const Case cases[] = {
        {false,
         {"weighed", "unweighed", "interrupted, unweighed", "interrupted, weighed", "waiting",
          "on the scale"},
         "Crossings: 6   Weighed: 2   Unweighed: 2   Interrupted: 2"},
        {true,
         {"unweighed", "interrupted, unweighed"},
         "Crossings: 2   Weighed: 0   Unweighed: 2   Interrupted: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unweighedOnly ? "unweighed only" : "all");
        request.unweighedOnly = c.unweighedOnly;
        const std::optional<ReportDocument> report = BuildReport(db(), request);
        ASSERT_TRUE(report);
        QStringList states;
        for (const ReportRow& row : report->rows) {
            if (!row.csv.isEmpty()) {
                // Field 8 is the State column, as in the header checked below.
                states << row.csv.at(8);
            }
        }
        EXPECT_EQ(states, c.states);
        // The last row carries the totals line as its text.
        EXPECT_EQ(report->rows.back().text, c.totals);
    }
    request.unweighedOnly = false;
    // Splitting on "\n" leaves the "\r" of each CRLF at the end of every line.
    const QList<QByteArray> csv = ReportCsv(*BuildReport(db(), request)).split('\n');
    EXPECT_EQ(csv.value(0), "Crossing,Scale,Workstation,Started,Ended,Highest Weight,Highest "
                            "Stable,Units,State,Tickets\r");
    // Weights as the scale sent them; no settled weight stays empty.
    EXPECT_TRUE(csv.value(1).endsWith(
        ",bridge-pc,2026-12-10 08:00:00,2026-12-10 08:02:00,32000,31980,Kg,weighed,000201\r"))
        << csv.value(1).toStdString();
    // The highest weight keeps its decimal, and with no stable weight that field stays empty.
    EXPECT_TRUE(csv.value(2).endsWith(",18500.5,,Kg,unweighed,\r")) << csv.value(2).toStdString();
    // The state holds a comma, so the line is accepted with or without quotes around it. Ticket
    // numbers are joined by a space.
    EXPECT_TRUE(csv.value(4).endsWith(",interrupted, weighed,000202 000203\r") ||
                csv.value(4).endsWith(",\"interrupted, weighed\",000202 000203\r"))
        << csv.value(4).toStdString();
}
