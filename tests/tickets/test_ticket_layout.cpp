// Every line of the printed tickets, recorded as the output engine draws it.
#include "core/errors.h"
#include "reports/output_engine.h"
#include "support/qt_printers.h"
#include "support/scripted_platform.h"
#include "support/recording_devices.h"
#include "ticket_samples.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;
using kvtest::Blanks;

namespace {

// m_devices records every job printed while it exists. print() reads the newest job from it.
class TicketLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_start.isValid());
        m_settings = kvtest::SampleSettings();
        Settings = m_settings;
    }

    // The texts of the one job printed, without its page headers.
    QStringList print(const TicketPrintout& ticket, const QString& weightFormat = "%0.0f")
    {
        Settings = m_settings;
        const std::size_t before = m_devices.printJobs.size();
        PrintTicket(ticket, m_settings, weightFormat, m_start.path() + QStringLiteral("/"));
        EXPECT_EQ(m_devices.printJobs.size(), before + 1);
        const kvtest::PrintLog& job = m_devices.lastPrintJob();
        EXPECT_TRUE(job.begun && job.ended);
        EXPECT_EQ(job.jobKind, QStringLiteral("Ticket"));
        QStringList texts;
        for (const kvtest::DrawnText& drawn : job.texts) {
            if (drawn.font.face == QLatin1String("Arial")) {
                continue;
            }
            // Plain Courier New at the print size: the header has undone the bold.
            EXPECT_EQ(drawn.font, (PrintFont{QStringLiteral("Courier new"), 10}))
                << drawn.text.toStdString();
            texts << drawn.text;
        }
        return texts;
    }

    // A small bitmap is enough, since these tests check drawn texts only.
    void writeLogo() const
    {
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        ASSERT_TRUE(logo.save(m_start.filePath(QStringLiteral("logo.bmp")), "BMP"));
    }

    QTemporaryDir m_start;
    SettingsRecord m_settings;
    kvtest::RecordingDevices m_devices;
};

// The lines of a page ticket from "DIRECT MEASUREMENT" to the operator's signature.
QStringList measurementPart(const QStringList& texts)
{
    const qsizetype from = texts.indexOf(QStringLiteral("DIRECT MEASUREMENT"));
    const qsizetype to = texts.indexOf(Blanks(35) + QStringLiteral("(Signature of Operator)"));
    return from < 0 || to < from ? QStringList{} : texts.mid(from, to - from + 1);
}

} // namespace

// The gross and tare lines end in three blanks, while the net line does not. The cases show that
// the net is the difference between the two weights, whichever is larger. For example, GROSS ONLY
// with 14200 stored and 9000 on the scale gives 14200 - 9000 = 5200.
TEST(TicketWeightLines, GrossTareAndNetByKindOfWeighing)
{
    struct Case
    {
        const char* weighType;
        const char* first;
        const char* second;
        const char* format;
        const char* units;
        const char* gross;
        const char* tare;
        const char* net;
    };
    const Case cases[] = {
        {"COMPLETE", "14200", "32000", "%0.0f", "Kg", "   GROSS MASS: 32000 Kg   ",
         "    TARE MASS: 14200 Kg   ", " NETT MASS: 17800 Kg"},
        // Loaded in, empty out: the lighter weight is still the tare.
        {"COMPLETE", "32000", "14200", "%0.0f", "Kg", "   GROSS MASS: 32000 Kg   ",
         "    TARE MASS: 14200 Kg   ", " NETT MASS: 17800 Kg"},
        {"COMPLETE", "14.2", "32.1", "%0.2f", "Tonnes", "   GROSS MASS: 32.10 Tonnes   ",
         "    TARE MASS: 14.20 Tonnes   ", " NETT MASS: 17.90 Tonnes"},
        // The weight on the scale of a tare-only ticket is its tare.
        {"TARE ONLY", "0", "12500", "%0.0f", "Kg", "   GROSS MASS: 0 Kg   ",
         "    TARE MASS: 12500 Kg   ", " NETT MASS: 12500 Kg"},
        {"TARE ONLY", "13000", "12500", "%0.0f", "Kg", "   GROSS MASS: 13000 Kg   ",
         "    TARE MASS: 12500 Kg   ", " NETT MASS: 500 Kg"},
        // A gross-only ticket's gross is the weight on the scale, even below a stored tare.
        {"GROSS ONLY", "14200", "9000", "%0.0f", "Kg", "   GROSS MASS: 9000 Kg   ",
         "    TARE MASS: 14200 Kg   ", " NETT MASS: 5200 Kg"},
        {"GROSS ONLY", "0", "41000", "%0.0f", "Kg", "   GROSS MASS: 41000 Kg   ",
         "    TARE MASS: 0 Kg   ", " NETT MASS: 41000 Kg"},
        // An open ticket has its first weight only.
        {"CYCLE MASS", "31000", "", "%0.0f", "Lbs", "   GROSS MASS: 31000 Lbs   ",
         "    TARE MASS: 0 Lbs   ", " NETT MASS: 31000 Lbs"},
    };
    for (const Case& c : cases) {
        TicketPrintout ticket;
        ticket.WeighType = QString::fromLatin1(c.weighType);
        ticket.FIRSTWGT = QString::fromLatin1(c.first);
        ticket.SECONDWGT = QString::fromLatin1(c.second);
        const TicketWeightLines lines =
            BuildWeightLines(ticket, QString::fromLatin1(c.format), QString::fromLatin1(c.units));
        EXPECT_EQ(lines.gross, QString::fromLatin1(c.gross)) << c.weighType << ' ' << c.first;
        EXPECT_EQ(lines.tare, QString::fromLatin1(c.tare)) << c.weighType << ' ' << c.first;
        EXPECT_EQ(lines.net, QString::fromLatin1(c.net)) << c.weighType << ' ' << c.first;
    }

    TicketPrintout unreadable;
    // A blank and letters where digits belong make the weight unconvertible, which throws
    // ConversionError.
    unreadable.FIRSTWGT = QStringLiteral("14 2OO");
    EXPECT_THROW(BuildWeightLines(unreadable, QStringLiteral("%0.0f"), QStringLiteral("Kg")),
                 ConversionError);
}

TEST_F(TicketLayoutTest, DocketLineByLine)
{
    m_settings.TicketType = 0;
    // The footer messages print first on a docket, before the ticket number.
    m_settings.FooterMessage[1] = QStringLiteral("Thank you");
    m_settings.FooterMessage[3] = QStringLiteral("Drive safely");
    const QStringList expected = {
        "Thank you", "Drive safely", "", "Ticket No: 000123", "", "Date: 17/03/24  Time: 10:15:00",
        "", "Registration: ABC123", "", "Client/Account: SMITH HAULAGE  C001", "",
        "Goods Measured: GRAVEL", "",
        // The price rows: label, then amount.
        "PRICE:", " $ 50.00", "GST:", "$ 05.00", "TOTAL:", "$ 55.00", "", "",
        "   GROSS MASS: 32000 Kg   ", "    TARE MASS: 14200 Kg   ", "    NETT MASS: 17800 Kg", "",
        "Drivers Signature", "", "____________________", "", "Customer Signature", "", "",
        "____________________", "", "", " "};
    EXPECT_EQ(print(kvtest::SampleTicket()), expected);

    // The amounts end on one column, 9 units in; the labels start at the edge.
    const kvtest::PrintLog& job = m_devices.lastPrintJob();
    // One unit is size 10 times the recorded page width of 4800, divided by 700, about 68.57
    // pixels. Nine units is about 617.1.
    const double unit = 10 * 4800 / 700.0;
    for (const char* amount : {" $ 50.00", "$ 05.00", "$ 55.00"}) {
        const std::vector<kvtest::DrawnText> found = job.find(QString::fromLatin1(amount));
        ASSERT_EQ(found.size(), 1u) << amount;
        // The recorded width is 40 pixels a character at size 10. " $ 50.00" is 8 characters, 320
        // pixels wide, so it must start near 297.
        const int width = static_cast<int>(found.front().text.size()) * 10 * 4;
        EXPECT_NEAR(found.front().x + width, 9 * unit, 1.0) << amount;
    }
    for (const char* label : {"PRICE:", "GST:", "TOTAL:"}) {
        const std::vector<kvtest::DrawnText> found = job.find(QString::fromLatin1(label));
        ASSERT_EQ(found.size(), 1u) << label;
        EXPECT_EQ(found.front().x, 0);
    }
    // Each label is drawn on the same line as its amount.
    EXPECT_EQ(job.find(QStringLiteral("PRICE:")).front().y,
              job.find(QStringLiteral(" $ 50.00")).front().y);
}

TEST_F(TicketLayoutTest, DocketForADriverCodeWithoutPricesOrNet)
{
    // A driver code prints a docket whatever the ticket type says.
    m_settings.TicketType = 2;
    m_settings.PricingMode = QStringLiteral("PricePerTicket");
    TicketPrintout ticket = kvtest::SampleTicket();
    ticket.DriverCodeEntered = true;
    ticket.WeighType = QStringLiteral("GROSS ONLY");
    const QStringList texts = print(ticket);
    EXPECT_EQ(texts.first(), QString());
    EXPECT_EQ(texts.at(1), QStringLiteral("Ticket No: 000123"));
    EXPECT_FALSE(texts.contains(QStringLiteral("PRICE:")));
    EXPECT_FALSE(texts.contains(QStringLiteral("DIRECT MEASUREMENT")));
    const qsizetype goods = texts.indexOf(QStringLiteral("Goods Measured: GRAVEL"));
    // GROSS ONLY prints only the gross line. It sits between two blank lines above and one below,
    // with no tare or net.
    EXPECT_EQ(texts.mid(goods, 5),
              QStringList({"Goods Measured: GRAVEL", "", "", "   GROSS MASS: 32000 Kg   ", ""}));
}

TEST_F(TicketLayoutTest, ADriverCodeDocketGoesToTheDriverPrinter)
{
    struct Case
    {
        const char* name;
        QStringList installed;
        bool driverCode;
        // Otherwise an index into the installed printer list, so "Office" in {"Driver", "Office"}
        // is 1.
        int printerIndex; // -1: the default printer
    };
    const Case cases[] = {
        {"ticket to the current printer", {"Driver", "Office"}, false, 1},
        {"docket to the driver printer", {"Driver", "Office"}, true, 0},
        {"driver printer not installed", {"Office"}, true, -1},
        {"current printer not installed", {"Driver"}, false, -1},
    };
    m_settings.CurrentPrinterName = QStringLiteral("Office");
    m_settings.DriverPrinterName = QStringLiteral("Driver");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::TestPlatform().printers = c.installed;
        // A fresh recorder for each case, so each case's job count starts from zero.
        const kvtest::RecordingDevices devices;
        TicketPrintout ticket = kvtest::SampleTicket();
        ticket.DriverCodeEntered = c.driverCode;
        PrintTicket(ticket, m_settings, QStringLiteral("%0.0f"), m_start.path() + "/");
        // A printer name that is not installed still prints, but on the default printer.
        ASSERT_EQ(devices.printJobs.size(), 1u);
        EXPECT_EQ(devices.lastPrintJob().printerIndex, c.printerIndex);
        EXPECT_EQ(devices.lastPrintJob().jobKind, QStringLiteral("Ticket"));
        // A docket leaves out the measurement heading a ticket has.
        EXPECT_EQ(devices.lastPrintJob().find(QStringLiteral("DIRECT MEASUREMENT")).empty(),
                  c.driverCode);
    }
}

TEST_F(TicketLayoutTest, PageLineByLine)
{
    TicketPrintout ticket = kvtest::SampleTicket();
    const QString memo = QString(44, QLatin1Char('a')) + QString(44, QLatin1Char('b')) +
                         QString(12, QLatin1Char('c'));
    ticket.customShown[1] = true;
    ticket.customLabel[1] = QStringLiteral("Order No");
    ticket.customText[1] = QStringLiteral("PO 4471");
    // A field whose shown flag is off prints nothing, label included.
    ticket.customShown[2] = false;
    ticket.customLabel[2] = QStringLiteral("Hidden");
    ticket.customText[2] = QStringLiteral("not printed");
    ticket.customShown[3] = true;
    ticket.customLabel[3] = QStringLiteral("Site");
    ticket.customText[3] = memo;
    const QStringList expected = {
        "Ticket No: 000123",
        "Date: 17/03/24  Time: 10:15:00",
        "",
        "",
        "REGISTERED PUBLIC WEIGHBRIDGE NO: WB-7",
        "Kelvamoran Quarry",
        "1 Quarry Road",
        "Dunmore",
        "ABN 12 345 678 901",
        "",
        "",
        "DIRECT MEASUREMENT",
        "",
        Blanks(30) + "Goods Measured: GRAVEL",
        Blanks(36) + "Order No: PO 4471",
        // A 100-character memo: 88 characters on two lines, the rest dropped.
        Blanks(40) + "Site: " + QString(44, QLatin1Char('a')),
        Blanks(36) + QString(44, QLatin1Char('b')),
        "   Registered No or Nos. of Vehicle Measured: ABC123",
        Blanks(19) + "Name of Driver of Vehicle: J BLOGGS",
        Blanks(30) + "Client/Account: SMITH HAULAGE  C001",
        "",
        Blanks(43) + "PRICE:  $  50.00",
        Blanks(45) + "GST:  $   5.00",
        Blanks(37) + "TOTAL PRICE:  $  55.00",
        "",
        Blanks(31) + "   GROSS MASS: 32000 Kg   ",
        Blanks(31) + "    TARE MASS: 14200 Kg   ",
        Blanks(34) + " NETT MASS: 17800 Kg",
        "",
        Blanks(40) + "GROSS ONLY",
        "",
        "",
        "",
        Blanks(32) + QString(31, QLatin1Char('_')),
        Blanks(35) + "(Signature of Operator)",
        "",
        "",
    };
    EXPECT_EQ(print(ticket), expected);
}

TEST_F(TicketLayoutTest, PagePricedPerTicketTakesThePriceFromTheSetting)
{
    m_settings.PricingMode = QStringLiteral("PricePerTicket");
    m_settings.PricePerTicket = QStringLiteral("10.00");
    TicketPrintout ticket = kvtest::SampleTicket();
    // In this mode the price box is ignored. The price comes from PricePerTicket, with GST of 10%
    // on it.
    ticket.priceBox = QStringLiteral("$ 99.00"); // what the window showed before printing
    const QStringList texts = print(ticket);
    // The prices print beside the header lines, with the colons lined up on column 55: 17 + 33 +
    // 5, 30 + 22 + 3 and 50 + 5.
    EXPECT_EQ(texts.mid(0, 4),
              QStringList({"Ticket No: 000123" + Blanks(33) + "PRICE: $ 10.00",
                           "Date: 17/03/24  Time: 10:15:00" + Blanks(22) + "GST: $ 01.00",
                           Blanks(50) + "TOTAL: $ 11.00", ""}));
    EXPECT_FALSE(texts.contains(Blanks(43) + "PRICE:  $  99.00"));
}

TEST_F(TicketLayoutTest, WeightLinesAndStatementByKindOfWeighing)
{
    struct Case
    {
        const char* weighType;
        bool contentsOnly;
        const char* first;
        const char* second;
        QStringList weightLines;
        QString statement;
    };
    // As in the page test, each weight value starts on column 46.
    const QString gross = Blanks(31) + "   GROSS MASS: 32000 Kg   ";
    const QString tare = Blanks(31) + "    TARE MASS: 14200 Kg   ";
    const QString net = Blanks(34) + " NETT MASS: 17800 Kg";
    const Case cases[] = {
        {"COMPLETE", false, "14200", "32000", {gross, tare, net}, Blanks(40) + "GROSS ONLY"},
        {"COMPLETE", true, "14200", "32000", {gross, tare, net}, Blanks(39) + "CONTENTS ONLY"},
        {"TARE ONLY",
         false,
         "0",
         "12500",
         {Blanks(31) + "    TARE MASS: 12500 Kg   "},
         Blanks(41) + "TARE ONLY"},
        {"GROSS ONLY", true, "0", "32000", {gross}, Blanks(40) + "GROSS ONLY"},
        // A reprinted open ticket prints what it has.
        {"CYCLE MASS",
         false,
         "32000",
         "",
         {gross, Blanks(31) + "    TARE MASS: 0 Kg   ", Blanks(34) + " NETT MASS: 32000 Kg"},
         Blanks(40) + "GROSS ONLY"},
    };
    for (const Case& c : cases) {
        TicketPrintout ticket = kvtest::SampleTicket();
        ticket.WeighType = QString::fromLatin1(c.weighType);
        ticket.ContentsOnly = c.contentsOnly;
        ticket.FIRSTWGT = QString::fromLatin1(c.first);
        ticket.SECONDWGT = QString::fromLatin1(c.second);
        const QStringList part = measurementPart(print(ticket));
        // At least 12 lines guarantee that part.at(part.size() - 6) exists. Counting back from the
        // signature, the lines are the underline, three blanks and then the statement.
        ASSERT_GE(part.size(), 12) << c.weighType;
        const QStringList weights = part.filter(QStringLiteral(" MASS: "));
        EXPECT_EQ(weights, c.weightLines) << c.weighType;
        EXPECT_EQ(part.at(part.size() - 6), c.statement) << c.weighType;
    }
}

TEST_F(TicketLayoutTest, TwoPerPagePrintsTheTicketTwiceWithFeedsAfterEach)
{
    writeLogo();
    m_settings.TicketType = 2;
    // Three blank lines follow each copy's signature. The second copy's ticket number comes right
    // after the first copy's feeds.
    m_settings.LineFeedBetweenTickets = 3;
    m_settings.PricingMode = QStringLiteral("None");
    const QStringList texts = print(kvtest::SampleTicket());
    EXPECT_EQ(texts.count(QStringLiteral("DIRECT MEASUREMENT")), 2);
    // With the logo file there, the owner's lines are moved clear of it on both copies.
    EXPECT_EQ(texts.count(Blanks(32) + "REGISTERED PUBLIC WEIGHBRIDGE NO: WB-7"), 2);
    EXPECT_EQ(texts.count(Blanks(32) + "Kelvamoran Quarry"), 2);
    const QString signature = Blanks(35) + "(Signature of Operator)";
    const qsizetype first = texts.indexOf(signature);
    EXPECT_EQ(texts.mid(first + 1, 4), QStringList({"", "", "", "Ticket No: 000123"}));
    EXPECT_EQ(texts.mid(texts.lastIndexOf(signature) + 1), QStringList({"", "", ""}));
    EXPECT_FALSE(texts.contains(Blanks(43) + "PRICE:  $  50.00"));
}

TEST_F(TicketLayoutTest, NegativeTicketTypePrintsNothing)
{
    m_settings.TicketType = -1;
    // print() still checks that one Ticket job was begun and ended. A negative type therefore
    // yields an empty job rather than no job.
    EXPECT_TRUE(print(kvtest::SampleTicket()).isEmpty());
}

TEST_F(TicketLayoutTest, PriceAmountsKeepTheirCents)
{
    m_settings.TicketType = 0;
    TicketPrintout ticket = kvtest::SampleTicket();
    ticket.priceBox = QStringLiteral("$ 50.05");
    const QStringList docket = print(ticket);
    // The GST on 50.05 is 5.005, printed 05.01. The total, 55.055, prints 55.06.
    EXPECT_TRUE(docket.contains(QStringLiteral("$ 05.01")));
    EXPECT_TRUE(docket.contains(QStringLiteral("$ 55.06")));

    // A reprint's price box holds the stored price behind a blank.
    ticket.priceBox = QStringLiteral(" 1.015");
    m_settings.TicketType = 1;
    const QStringList page = print(ticket);
    // 1.015 prints 1.02. The GST of 0.1015 prints 0.10, and the total of 1.1165 prints 1.12.
    EXPECT_TRUE(page.contains(Blanks(43) + "PRICE:  $   1.02"));
    EXPECT_TRUE(page.contains(Blanks(45) + "GST:  $   0.10"));
    EXPECT_TRUE(page.contains(Blanks(37) + "TOTAL PRICE:  $   1.12"));

    // A price stored as typed, without the symbol, reprints whole.
    ticket.priceBox = QStringLiteral("150.00");
    // The page amount takes six characters after "$ ", so 150.00 fills them where 50.00 had a
    // leading blank.
    EXPECT_TRUE(print(ticket).contains(Blanks(43) + "PRICE:  $ 150.00"));

    // No price at all (a tare-only weighing) prints as nothing to pay.
    ticket.priceBox = QStringLiteral("$");
    ticket.WeighType = QStringLiteral("TARE ONLY");
    EXPECT_TRUE(print(ticket).contains(Blanks(37) + "TOTAL PRICE:  $   0.00"));
}

TEST_F(TicketLayoutTest, BadInputStopsTheTicketBeforeAnythingIsPrinted)
{
    TicketPrintout badPrice = kvtest::SampleTicket();
    // A letter where a digit belongs makes the price unconvertible.
    badPrice.priceBox = QStringLiteral("$ 5O.00");
    EXPECT_THROW(PrintTicket(badPrice, m_settings, "%0.0f", m_start.path() + "/"), ConversionError);

    TicketPrintout badWeight = kvtest::SampleTicket();
    badWeight.SECONDWGT = QStringLiteral("32OOO");
    EXPECT_THROW(PrintTicket(badWeight, m_settings, "%0.0f", m_start.path() + "/"),
                 ConversionError);

    QFile logo(m_start.filePath(QStringLiteral("logo.bmp")));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.write("not a bitmap");
    logo.close();
    try {
        PrintTicket(kvtest::SampleTicket(), m_settings, "%0.0f", m_start.path() + "/");
        ADD_FAILURE() << "an unreadable logo printed";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("logo.bmp"))) << e.what();
    }
    // None of the three failures opened a job. Conversion and the logo's loading happen before
    // printing starts.
    EXPECT_TRUE(m_devices.printJobs.empty());
}

namespace {

// A printer that fails part-way through the ticket.
class FailingCanvas final : public PageCanvas
{
public:
    explicit FailingCanvas(int* documentsEnded) : m_documentsEnded(documentsEnded) {}
    void setOrientation(PageOrientation) override {}
    int pageWidth() const override { return 4800; }
    int pageHeight() const override { return 6600; }
    int pixelsPerInch() const override { return 600; }
    void beginDocument() override {}
    void setFont(const PrintFont&) override {}
    int textWidth(const QString& text) const override { return static_cast<int>(text.size()); }
    void drawText(int, int, const QString&) override
    {
        // The fifth text drawn throws, partway through the ticket after the job has begun.
        if (++m_drawn == 5) {
            throw Error(QStringLiteral("Printer jammed."));
        }
    }
    void drawImage(int, int, const QImage&) override {}
    void newPage() override {}
    void endDocument() override { ++*m_documentsEnded; }

private:
    int* m_documentsEnded;
    int m_drawn = 0;
};

} // namespace

TEST_F(TicketLayoutTest, PrinterFailureIsThrownAndTheJobClosed)
{
    int documentsEnded = 0;
    // Every printer the printing code opens now becomes a FailingCanvas.
    kvtest::TestPlatform().printerDevice =
        [&documentsEnded](int, const QString&) -> std::unique_ptr<PageCanvas> {
        return std::make_unique<FailingCanvas>(&documentsEnded);
    };
    try {
        PrintTicket(kvtest::SampleTicket(), m_settings, "%0.0f", m_start.path() + "/");
        ADD_FAILURE() << "the failure was not reported";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Printer jammed."));
    }
    // The document is ended exactly once, even though drawing threw.
    EXPECT_EQ(documentsEnded, 1);

    // The next ticket prints normally.
    kvtest::RecordingDevices devices;
    PrintTicket(kvtest::SampleTicket(), m_settings, "%0.0f", m_start.path() + "/");
    ASSERT_EQ(devices.printJobs.size(), 1u);
    EXPECT_TRUE(devices.lastPrintJob().ended);
    EXPECT_FALSE(devices.lastPrintJob().find(QStringLiteral("DIRECT MEASUREMENT")).empty());
}
