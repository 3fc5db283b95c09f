// The checkout: figures, tender, payments recorded with their printed receipt
// as one unit, receipt numbers, and the receipt read back from its PDF file.
#include "config/settings.h"
#include "core/text_helpers.h"
#include "core/timing.h"
#include "sales/checkout_window.h"
#include "sales/receipt.h"
#include "sales/sale_lines.h"
#include "sales/sale_payment.h"
#include "sales_fixture.h"
#include "support/pdf_text.h"
#include "support/recording_devices.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTest>
#include <array>
#include <map>
#include <optional>

using namespace kvtest;

namespace {

// These are the Itemtransactions fields that transactions() reads back. Each expected row below
// reads date|time|price|paytype|tax|item|pricetype|receipt number.
const QStringList TransactionColumns = {QStringLiteral("Date"),      QStringLiteral("Time"),
                                        QStringLiteral("Price"),     QStringLiteral("Paytype"),
                                        QStringLiteral("Tax"),       QStringLiteral("Item"),
                                        QStringLiteral("Pricetype"), QStringLiteral("Receiptno")};
// These are the Tickets fields that tickets() reads back, in this order. The account test expects
// ITEM in the first field and 0 for tare and net.
const QStringList TicketColumns = {
    QStringLiteral("TICKETNO"),   QStringLiteral("DATE"),  QStringLiteral("TIME"),
    QStringLiteral("CLIENTNAME"), QStringLiteral("GOODS"), QStringLiteral("PRICETOPAY"),
    QStringLiteral("TARE"),       QStringLiteral("NET"),   QStringLiteral("DIRECTION")};

// The PDF's words put back into lines: words of one baseline, left to right.
QStringList PdfLines(const PdfWords& words)
{
    // Rows are keyed by page and by the rounded bottom edge, so the map yields them ordered by
    // page and then by that y value. Words whose yMax rounds to the same integer share a row.
    std::map<std::pair<int, int>, std::vector<PdfWord>> rows;
    for (const PdfWord& word : words.words) {
        rows[{word.page, qRound(word.yMax)}].push_back(word);
    }
    QStringList lines;
    for (auto& [key, row] : rows) {
        // Sorting by left edge puts the words of a row in reading order. The joined text, such as
        // "Total 17.00", is what the tests search for.
        std::sort(row.begin(), row.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
        QStringList texts;
        for (const PdfWord& word : row) {
            texts << word.text;
        }
        lines << texts.join(QLatin1Char(' '));
    }
    return lines;
}

// Each test gets a fixed clock, two seeded clients, stored receipt number 0000000041, some header
// and footer text, and a three-line sale of 17.00.
class Checkout : public SalesFixture
{
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        // A fixed clock gives every recorded row and the printed time known values. 14:07:09
        // prints on the receipt as 02:07:09 PM.
        m_presenter->now = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
        // The clients are seeded out of order, and the client combo lists them sorted. One Down
        // key picks the client sorted first, and two Down keys pick the other.
        seed(QStringLiteral("Clients"), {QStringLiteral("NAME")}, {QStringLiteral("Green Acres")});
        seed(QStringLiteral("Clients"), {QStringLiteral("NAME")},
             {QStringLiteral("Bay Landscapes")});
        // A payment that records takes this number and stores 0000000042. A payment refused before
        // recording leaves it as it is.
        kv::Settings.CurrentReceiptNo = QStringLiteral("0000000041");
        kv::Settings.CustomerName = QStringLiteral("Kelvamoran Recycling");
        kv::Settings.HeaderLine[0] = QStringLiteral("12 Tip Road");
        kv::Settings.HeaderLine[2] = QStringLiteral("ABN 51 824 753 556");
        kv::Settings.FooterLine[1] = QStringLiteral("Thank you");
        // Tax is one eleventh of each tax-inclusive price, rounded to cents: 1.00 + 0.50 + 0.05 =
        // 1.55, which also equals 17.00 / 11 rounded.
        m_sale.add(QStringLiteral("Compost"), QStringLiteral("Trailer"), money("11.00"));
        m_sale.add(QStringLiteral("Compost"), QStringLiteral("Small bag"), money("5.50"));
        m_sale.add(QStringLiteral("Tip fee"), QStringLiteral("Car"), money("0.50"));
    }
    static kv::Decimal money(const char* text)
    {
        // The optional is dereferenced unchecked, so callers pass only text that parses as an
        // amount.
        return *kv::Decimal::parseAmount(QLatin1String(text));
    }

    QString box(QWidget& window, const char* name) { return BoxText(window, QLatin1String(name)); }
    // Rows come back as strings of the columns above joined by '|'.
    QStringList transactions()
    {
        return stored(QStringLiteral("Itemtransactions"), TransactionColumns);
    }
    QStringList tickets() { return stored(QStringLiteral("Tickets"), TicketColumns); }

    void showActive(QWidget& window)
    {
        // The window must be active so that key clicks go to one of its focused controls.
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Types a price into a grid cell as the operator does: select, type, Enter.
    void typePrice(kv::TfmCheckout& window, int line, const QString& text)
    {
        // Column 2 holds the price. F2 opens the cell editor and gives it focus, which is why the
        // focus widget must not be the grid. Ctrl+A then selects the old price so that the typed
        // text replaces it.
        auto& grid = static_cast<QTableWidget&>(Control(window, QStringLiteral("sgItems")));
        grid.setFocus();
        grid.setCurrentCell(line, 2);
        QTest::keyClick(&grid, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, &grid);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the grid commits the edit from its event queue
    }
};

TEST_F(Checkout, ShowsTheSaleWithItsTaxAndTakesCash)
{
    kv::TfmCheckout window(db(), m_sale);
    showActive(window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Checkout"));
    // The subtotal is the total less tax: 17.00 - 1.55 = 15.45.
    EXPECT_EQ(box(window, "ebTotal"), QStringLiteral("17.00"));
    EXPECT_EQ(box(window, "ebGST"), QStringLiteral("1.55"));
    EXPECT_EQ(box(window, "ebSubTotal"), QStringLiteral("15.45"));
    EXPECT_EQ(ComboItems(window, QStringLiteral("cbClientName")),
              (QStringList{QStringLiteral("Bay Landscapes"), QStringLiteral("Green Acres")}));
    // No client is picked at first, and payment type 7 has no label.
    EXPECT_TRUE(box(window, "cbClientName").isEmpty());
    EXPECT_TRUE(
        Control(window, QStringLiteral("btpaymentType7")).property("text").toString().isEmpty());

    // A 20 note and a 50 cent coin add up to 20.50 tendered.
    Tap(Control(window, QStringLiteral("btTend20d")));
    Tap(Control(window, QStringLiteral("btTend50c")));
    EXPECT_EQ(box(window, "ebTendered"), QStringLiteral("20.50"));
    saveScreenshot(window, QStringLiteral("sales_checkout"));
    Tap(Control(window, QStringLiteral("btPaymentType1")));
    // Change is tender minus total, 20.50 - 17.00 = 3.50. Cash records all three lines under
    // 0000000041, writes one PDF and stores the next number both in Settings and in the settings
    // file.
    EXPECT_EQ(box(window, "ebChange"), QStringLiteral("3.50"));
    EXPECT_EQ(window.PaymentType(), QStringLiteral("CASH"));
    EXPECT_EQ(transactions(),
              (QStringList{"20260305|14:07:09|11.00|CASH|1.00|Compost|Trailer|0000000041",
                           "20260305|14:07:09|5.50|CASH|0.50|Compost|Small bag|0000000041",
                           "20260305|14:07:09|0.50|CASH|0.05|Tip fee|Car|0000000041"}));
    EXPECT_TRUE(tickets().isEmpty());
    EXPECT_EQ(kv::Settings.CurrentReceiptNo, QStringLiteral("0000000042"));
    EXPECT_EQ(m_settings.read(kv::SettingsKey, QStringLiteral("CurrentReceiptNo")),
              QStringLiteral("0000000042"));
    EXPECT_TRUE(Control(window, QStringLiteral("laReceiptNo"))
                    .property("text")
                    .toString()
                    .contains(QStringLiteral("0000000041")));
    EXPECT_EQ(receiptFiles().size(), 1);

    // CLEAR, then too little: the change goes negative and, once the operator
    // says so, the sale is recorded all the same.
    Tap(Control(window, QStringLiteral("btClearTender")));
    EXPECT_TRUE(box(window, "ebTendered").isEmpty());
    Tap(Control(window, QStringLiteral("btTend5d")));
    // The queued answer is the operator's yes to the short-tender question. 5.00 - 17.00 gives
    // -12.00, and three more rows make six.
    m_presenter->queueAnswer(true);
    Tap(Control(window, QStringLiteral("btPaymentType1")));
    EXPECT_EQ(box(window, "ebChange"), QStringLiteral("-12.00"));
    EXPECT_EQ(transactions().size(), 6);
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("question")).size(), 1u);
}

TEST_F(Checkout, ATypedTotalShowsItsTax)
{
    kv::TfmCheckout window(db(), m_sale);
    showActive(window);
    auto& total = static_cast<QLineEdit&>(Control(window, QStringLiteral("ebTotal")));
    // Tapping TOTAL clears it together with the tax and subtotal boxes.
    Tap(total);
    EXPECT_TRUE(box(window, "ebTotal").isEmpty());
    EXPECT_TRUE(box(window, "ebGST").isEmpty());
    EXPECT_TRUE(box(window, "ebSubTotal").isEmpty());
    QTest::keyClicks(&total, QStringLiteral("10"));
    EXPECT_EQ(box(window, "ebTotal"), QStringLiteral("10"));
    // The boxes update while typing: 10 / 11 = 0.909 rounds to 0.91 tax, leaving 9.09 before tax.
    EXPECT_EQ(box(window, "ebGST"), QStringLiteral("0.91"));
    EXPECT_EQ(box(window, "ebSubTotal"), QStringLiteral("9.09"));
    QTest::keyClick(&total, Qt::Key_Tab);
    // Leaving the field formats the typed total to two decimals.
    EXPECT_EQ(box(window, "ebTotal"), QStringLiteral("10.00"));
    // Not a number: the tax stays as it was, without a message.
    total.setFocus();
    QTest::keyClicks(&total, QStringLiteral("x"));
    EXPECT_EQ(box(window, "ebGST"), QStringLiteral("0.91"));
    EXPECT_TRUE(m_presenter->records().empty());
}

TEST_F(Checkout, AccountSalesAlsoWriteTicketRows)
{
    // The prices 11 and 22 give whole line taxes of 1.00 and 2.00.
    m_sale.clear();
    m_sale.add(QStringLiteral("Mulch"), QStringLiteral("Bag"), money("11"));
    m_sale.add(QStringLiteral("Tip fee"), QStringLiteral("Car"), money("22"));
    kv::TfmCheckout window(db(), m_sale);
    showActive(window);

    // Without a customer nothing is recorded.
    Tap(Control(window, QStringLiteral("btpaymentType6")));
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("message")),
              QStringList{QStringLiteral("Select an Account Customer")});
    EXPECT_TRUE(transactions().isEmpty());
    EXPECT_TRUE(receiptFiles().isEmpty());

    auto& clients = static_cast<QComboBox&>(Control(window, QStringLiteral("cbClientName")));
    clients.setFocus();
    // The combo starts with no current text, so the second Down lands on the client sorted second.
    QTest::keyClick(&clients, Qt::Key_Down);
    QTest::keyClick(&clients, Qt::Key_Down);
    ASSERT_EQ(clients.currentText(), QStringLiteral("Green Acres"));

    struct Case
    {
        const char* button;
        QStringList ticketRows;
        QString paytype;
        QString receiptNo;
    };
    // The account payment takes 0000000041 and writes one ticket row per line. The card payment
    // after it takes 0000000042 and writes none, so two ticket rows remain at the end.
    const Case cases[] = {
        {"btpaymentType6",
         {"ITEM|20260305|14:07:09|Green Acres|Mulch - Bag|11.00|0|0|O",
          "ITEM|20260305|14:07:09|Green Acres|Tip fee - Car|22.00|0|0|O"},
         QStringLiteral("ACCOUNT"),
         QStringLiteral("0000000041")},
        {"btpaymentType2", {}, QStringLiteral("VISA"), QStringLiteral("0000000042")}};
    for (const Case& c : cases) {
        // Only the rows each press adds are compared, counted from the sizes before it.
        const QStringList ticketsBefore = tickets();
        const int transactionsBefore = static_cast<int>(transactions().size());
        Tap(Control(window, QLatin1String(c.button)));
        EXPECT_EQ(tickets().mid(ticketsBefore.size()), c.ticketRows) << c.button;
        const QStringList rows = transactions().mid(transactionsBefore);
        ASSERT_EQ(rows.size(), 2) << c.button;
        EXPECT_EQ(rows[0], QStringLiteral("20260305|14:07:09|11.00|%1|1.00|Mulch|Bag|%2")
                               .arg(c.paytype, c.receiptNo));
        EXPECT_EQ(rows[1], QStringLiteral("20260305|14:07:09|22.00|%1|2.00|Tip fee|Car|%2")
                               .arg(c.paytype, c.receiptNo));
    }
    EXPECT_EQ(tickets().size(), 2);
}

TEST_F(Checkout, AnEditedPriceIsRecordedAndPrinted)
{
    kv::TfmCheckout window(db(), m_sale);
    showActive(window);
    typePrice(window, 1, QStringLiteral("6.00"));
    EXPECT_EQ(box(window, "ebTotal"), QStringLiteral("17.50"));
    EXPECT_EQ(box(window, "ebGST"), QStringLiteral("1.59"));
    Tap(Control(window, QStringLiteral("btpaymentType2")));
    EXPECT_EQ(transactions().at(1),
              QStringLiteral("20260305|14:07:09|6.00|VISA|0.55|Compost|Small bag|0000000041"));
    ASSERT_EQ(receiptFiles().size(), 1);
    const QStringList lines = PdfLines(ReadPdfWords(receiptFiles().first()));
    EXPECT_TRUE(lines.contains(QStringLiteral("Compost - Small bag 6.00")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Total 17.50")));
}

TEST_F(Checkout, APriceThatIsNotANumberRecordsNothing)
{
    kv::TfmCheckout window(db(), m_sale);
    showActive(window);
    typePrice(window, 2, QStringLiteral("fifty"));
    EXPECT_EQ(box(window, "ebTotal"), QStringLiteral("16.50")); // the cell does not count
    Tap(Control(window, QStringLiteral("btpaymentType3")));
    ASSERT_EQ(m_presenter->textsOf(QStringLiteral("message")).size(), 1);
    EXPECT_TRUE(m_presenter->textsOf(QStringLiteral("message"))
                    .first()
                    .contains(QStringLiteral("The price \"fifty\" of line 3")));
    EXPECT_TRUE(transactions().isEmpty());
    EXPECT_TRUE(receiptFiles().isEmpty());
    // When nothing is recorded, the stored number does not move.
    EXPECT_EQ(kv::Settings.CurrentReceiptNo, QStringLiteral("0000000041"));
}

TEST_F(Checkout, CashWithoutANumberTenderedRecordsNothing)
{
    kv::TfmCheckout window(db(), m_sale);
    showActive(window);
    // An empty tender and a non-number each stop the cash payment with a message. The second
    // message is the one for "lots".
    for (const char* tendered : {"", "lots"}) {
        auto& field = static_cast<QLineEdit&>(Control(window, QStringLiteral("ebTendered")));
        field.clear();
        field.setFocus();
        QTest::keyClicks(&field, QLatin1String(tendered));
        Tap(Control(window, QStringLiteral("btPaymentType1")));
        EXPECT_TRUE(transactions().isEmpty()) << tendered;
    }
    const QStringList messages = m_presenter->textsOf(QStringLiteral("message"));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(
        messages[1].startsWith(QStringLiteral("The tendered amount \"lots\" is not a number.")));
    // A coin on a tender that is not a number is refused too.
    Tap(Control(window, QStringLiteral("btTend1d")));
    EXPECT_EQ(box(window, "ebTendered"), QStringLiteral("lots"));
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("message")).size(), 3);
}

TEST_F(Checkout, EachPaymentTakesTheNextReceiptNumber)
{
    kv::TfmCheckout window(db(), m_sale);
    showActive(window);
    auto& receiptLabel = static_cast<QLabel&>(Control(window, QStringLiteral("laReceiptNo")));
    Tap(Control(window, QStringLiteral("btpaymentType4")));
    // Each payment takes the stored number and stores the next one. Two presses therefore record
    // three rows under 41 and three under 42 and leave 43 stored, and the older PDF is listed
    // first.
    EXPECT_EQ(receiptLabel.text(), QStringLiteral("MCARD paid - Receipt No: 0000000041"));
    Tap(Control(window, QStringLiteral("btpaymentType4")));
    EXPECT_EQ(receiptLabel.text(), QStringLiteral("MCARD paid - Receipt No: 0000000042"));
    const QStringList numbers =
        stored(QStringLiteral("Itemtransactions"), {QStringLiteral("Receiptno")});
    EXPECT_EQ(numbers, (QStringList{"0000000041", "0000000041", "0000000041", "0000000042",
                                    "0000000042", "0000000042"}));
    EXPECT_EQ(m_settings.read(kv::SettingsKey, QStringLiteral("CurrentReceiptNo")),
              QStringLiteral("0000000043"));
    const QStringList files = receiptFiles();
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(
        PdfLines(ReadPdfWords(files[0])).contains(QStringLiteral("Receipt No: 0000000041")));
    EXPECT_TRUE(
        PdfLines(ReadPdfWords(files[1])).contains(QStringLiteral("Receipt No: 0000000042")));
}

TEST_F(Checkout, ANumberAnotherWorkstationUsedIsSkipped)
{
    // The second connection has already used 41 and 42, so this sale skips to 43 even though
    // Settings says 41, and 44 is stored afterwards.
    auto other = openSecondConnection();
    other->execute(
        QStringLiteral(
            R"(INSERT INTO "Itemtransactions" ("Item", "Receiptno") VALUES (?, ?), (?, ?))"),
        {QStringLiteral("Other"), QStringLiteral("0000000041"), QStringLiteral("Other"),
         QStringLiteral("0000000042")});
    kv::TfmCheckout window(db(), m_sale);
    showActive(window);
    Tap(Control(window, QStringLiteral("btpaymentType5")));
    // The other connection's two rows come first, so row 2 is this sale's first row; field 7 is
    // its receipt number.
    EXPECT_EQ(transactions().at(2).section(QLatin1Char('|'), 7), QStringLiteral("0000000043"));
    EXPECT_EQ(kv::Settings.CurrentReceiptNo, QStringLiteral("0000000044"));
    EXPECT_EQ(m_settings.read(kv::SettingsKey, QStringLiteral("CurrentReceiptNo")),
              QStringLiteral("0000000044"));
}

TEST_F(Checkout, ARowTheDatabaseRefusesRecordsNothing)
{
    // A recorded price holds 10 characters; "12345678.00" is longer.
    m_sale.add(QStringLiteral("Premium garden compost"), QStringLiteral("Trailer load"),
               money("12345678"));
    kv::TfmCheckout window(db(), m_sale);
    showActive(window);
    // The payment fails as a whole: no tickets, no rows, no PDF, and the number is not used up.
    Tap(Control(window, QStringLiteral("btpaymentType2")));
    const QStringList messages = m_presenter->textsOf(QStringLiteral("message"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("too long"))) << messages[0].toStdString();
    EXPECT_TRUE(tickets().isEmpty());
    EXPECT_TRUE(transactions().isEmpty());
    EXPECT_TRUE(receiptFiles().isEmpty());
    EXPECT_EQ(kv::Settings.CurrentReceiptNo, QStringLiteral("0000000041"));
}

TEST_F(Checkout, AllHundredLinesAreShownAndRecorded)
{
    m_sale.clear();
    // The table is filled to capacity at 1.00 per line, so the total is 100.00 and grid row 99 is
    // the last line.
    for (int i = 1; i <= kv::SaleLineTable::Capacity; ++i) {
        m_sale.add(QStringLiteral("Item %1").arg(i), QStringLiteral("Bag"),
                   kv::Decimal::fromCents(100));
    }
    kv::TfmCheckout window(db(), m_sale);
    showActive(window);
    auto& grid = static_cast<QTableWidget&>(Control(window, QStringLiteral("sgItems")));
    EXPECT_EQ(grid.item(99, 0)->text(), QStringLiteral("Item 100"));
    EXPECT_EQ(box(window, "ebTotal"), QStringLiteral("100.00"));
    Tap(Control(window, QStringLiteral("btpaymentType3")));
    const QStringList rows = transactions();
    ASSERT_EQ(rows.size(), 100);
    EXPECT_EQ(rows.back().section(QLatin1Char('|'), 5, 5), QStringLiteral("Item 100"));
}

TEST_F(Checkout, PaymentsWaitForAnotherWorkstationTakingANumber)
{
    auto other = openSecondConnection();
    // The other connection holds the transaction-scoped advisory lock on the numbering key until
    // it commits. The 300 ms lock_timeout turns this connection's wait into an error instead of a
    // stalled test.
    ASSERT_TRUE(other->PgConnection1().transaction());
    other->execute(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kv::ReceiptNumberLockKey});
    db().execute(QStringLiteral("SET lock_timeout = '300ms'"));
    kv::TfmCheckout window(db(), m_sale);
    showActive(window);
    // While the other workstation holds the numbering lock, this payment waits
    // (here: gives up after the timeout) and records nothing.
    Tap(Control(window, QStringLiteral("btpaymentType2")));
    ASSERT_EQ(m_presenter->textsOf(QStringLiteral("message")).size(), 1);
    EXPECT_TRUE(transactions().isEmpty());
    EXPECT_TRUE(receiptFiles().isEmpty());
    // Committing releases the lock, so the same press now records three rows and raises no further
    // message.
    ASSERT_TRUE(other->PgConnection1().commit());
    Tap(Control(window, QStringLiteral("btpaymentType2")));
    EXPECT_EQ(transactions().size(), 3);
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("message")).size(), 1);
}

TEST_F(Checkout, APrinterFailureRecordsNothingAndThePaymentCanBeRetried)
{
    kv::TfmCheckout window(db(), m_sale);
    showActive(window);
    // From here on, the PDF folder path lies under a plain file and cannot be created.
    breakPrinter();
    Tap(Control(window, QStringLiteral("btpaymentType6"))); // no customer: stops before printing
    auto& clients = static_cast<QComboBox&>(Control(window, QStringLiteral("cbClientName")));
    clients.setFocus();
    // One Down picks the client sorted first, which is enough for an account sale.
    QTest::keyClick(&clients, Qt::Key_Down);
    Tap(Control(window, QStringLiteral("btpaymentType6")));
    const QStringList messages = m_presenter->textsOf(QStringLiteral("message"));
    // The first message is the missing-customer one from the first press; the second is the
    // printer failure.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].contains(QStringLiteral("could not be created for the printout")))
        << messages[1].toStdString();
    EXPECT_TRUE(messages[1].contains(QStringLiteral("not recorded")));
    EXPECT_TRUE(transactions().isEmpty());
    EXPECT_TRUE(tickets().isEmpty());
    EXPECT_EQ(kv::Settings.CurrentReceiptNo, QStringLiteral("0000000041"));
    // The settings file never had a receipt number written to it.
    EXPECT_FALSE(m_settings.read(kv::SettingsKey, QStringLiteral("CurrentReceiptNo")).has_value());
    EXPECT_TRUE(
        Control(window, QStringLiteral("laReceiptNo")).property("text").toString().isEmpty());

    // The printer is back: the same press records the sale under the same number.
    qputenv("KELVAMORAN_PDF_DIR", pdfFolder().toUtf8());
    Tap(Control(window, QStringLiteral("btpaymentType6")));
    // The retry writes three rows and three ticket rows, one per line, under the number the failed
    // attempt did not use up.
    EXPECT_EQ(transactions().size(), 3);
    EXPECT_EQ(tickets().size(), 3);
    EXPECT_EQ(transactions().at(0).section(QLatin1Char('|'), 7), QStringLiteral("0000000041"));
    EXPECT_EQ(receiptFiles().size(), 1);
}

TEST_F(Checkout, TheReceiptReadsBackFromItsPdf)
{
    kv::TfmCheckout window(db(), m_sale);
    showActive(window);
    // A 20 note on 17.00 leaves 3.00 change.
    Tap(Control(window, QStringLiteral("btTend20d")));
    Tap(Control(window, QStringLiteral("btPaymentType1")));
    ASSERT_EQ(receiptFiles().size(), 1);
    const QString file = receiptFiles().first();
    const PdfWords words = ReadPdfWords(file);
    const QStringList lines = PdfLines(words);
    const QStringList expected = {QStringLiteral("Kelvamoran Recycling"),
                                  QStringLiteral("12 Tip Road"),
                                  QStringLiteral("ABN 51 824 753 556"),
                                  QStringLiteral("TAX INVOICE"),
                                  QStringLiteral("Item Name - Price Type Price"),
                                  QStringLiteral("Compost - Trailer 11.00"),
                                  QStringLiteral("Compost - Small bag 5.50"),
                                  QStringLiteral("Tip fee - Car 0.50"),
                                  QStringLiteral("Tax 1.55"),
                                  QStringLiteral("Total 17.00"),
                                  QStringLiteral("Tendered 20.00"),
                                  QStringLiteral("Change 3.00"),
                                  QStringLiteral("CASH"),
                                  QStringLiteral("Receipt No: 0000000041"),
                                  QStringLiteral("Thank you")};
    // In this order, with the date line between the header and "TAX INVOICE".
    int from = 0;
    // Each expected line must appear after the previous match, so the list is checked as an
    // ordered subsequence. Other lines, such as the date line, may fall in between.
    for (const QString& line : expected) {
        const int at = static_cast<int>(lines.indexOf(line, from));
        EXPECT_GE(at, from) << line.toStdString() << "\n" << lines.join('\n').toStdString();
        // max stops from moving back when a line is missing and indexOf returns -1.
        from = std::max(from, at + 1);
    }
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("02:07:09 PM")));
    // The receipt prints no page number.
    EXPECT_EQ(words.find(QStringLiteral("Page:1")).size(), 0u);
    // Three columns: amounts end where "Price" ends, labels end together left of them.
    const double priceEnd = words.find(QStringLiteral("Price")).back().xMax;
    for (const char* amount : {"11.00", "5.50", "0.50", "1.55", "17.00", "20.00", "3.00", "CASH"}) {
        ASSERT_FALSE(words.find(QLatin1String(amount)).empty()) << amount;
        EXPECT_NEAR(words.find(QLatin1String(amount)).back().xMax, priceEnd, 1.0) << amount;
    }
    // The last "Tax" word is the tax label among the totals, whose right edge the other labels
    // share.
    const double labelEnd = words.find(QStringLiteral("Tax")).back().xMax;
    for (const char* label : {"Total", "Tendered", "Change"}) {
        EXPECT_NEAR(words.find(QLatin1String(label)).back().xMax, labelEnd, 1.0) << label;
    }
    // Measured from the left edge of the printable area, where the text starts.
    const double left = words.find(QStringLiteral("Item")).front().xMin;
    EXPECT_NEAR(words.find(QStringLiteral("Compost")).front().xMin, left, 0.5);
    // With both ends measured from the left margin, label end over amount end must be 21 / 28 =
    // 0.75, within 0.01.
    EXPECT_NEAR((labelEnd - left) / (priceEnd - left), 21.0 / 28.0, 0.01);

    // The rendered page, as the operator would hold it.
    const QString screenshots = qEnvironmentVariable("KELVAMORAN_SCREENSHOT_DIR");
    // Only when the screenshot folder variable is set is the PDF rendered to a single PNG by
    // pdftoppm at 80 dpi, and then an exit status of 0 is expected.
    if (!screenshots.isEmpty()) {
        QDir().mkpath(screenshots);
        const int status = QProcess::execute(
            QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
             QStringLiteral("-singlefile"), file,
             QDir(screenshots).absoluteFilePath(QStringLiteral("sales_receipt"))});
        EXPECT_EQ(status, 0);
    }
}

TEST_F(Checkout, ACardReceiptHasNoTenderRows)
{
    // The print job is captured as drawn texts with their positions, so layout is checked in
    // device units.
    RecordingDevices devices;
    kv::Settings.ReceiptHorizontalScale = 1.5;
    kv::Settings.RecieptFontSize = 10;
    kv::Settings.HeaderLine = {};
    kv::Settings.CustomerName.clear();
    kv::TfmCheckout window(db(), m_sale);
    showActive(window);
    Tap(Control(window, QStringLiteral("btpaymentType2")));
    ASSERT_EQ(devices.printJobs.size(), 1u);
    const PrintLog& job = devices.lastPrintJob();
    EXPECT_EQ(job.jobKind, QStringLiteral("Receipt"));
    EXPECT_TRUE(job.ended);
    EXPECT_TRUE(job.find(QStringLiteral("Tendered")).empty());
    EXPECT_TRUE(job.find(QStringLiteral("Change")).empty());
    EXPECT_TRUE(job.find(QStringLiteral("Page:1")).empty());
    // Without customer name and header the blank line before the date comes first,
    // one header line below the top; the amount column ends at 42 units.
    const int advance = qRound(10 * 600 / 66.0);
    ASSERT_FALSE(job.find(QStringLiteral("TAX INVOICE")).empty());
    EXPECT_EQ(job.find(QStringLiteral("TAX INVOICE")).front().y, 50 + advance + 3 * advance);
    const kvtest::DrawnText total = job.find(QStringLiteral("17.00")).front();
    // unit = 10 * 4800 / 700 = 68.57, and 42 units round to 2880. "17.00" has five characters of
    // 40 each, so it must start at 2680, and the four-character VISA at 2720.
    const double unit = 10 * 4800 / 700.0;
    EXPECT_EQ(total.x + 5 * 10 * 4, qRound(unit * 42));
    EXPECT_EQ(job.find(QStringLiteral("VISA")).front().x + 4 * 10 * 4, qRound(unit * 42));
    EXPECT_EQ(job.texts.front().font.face, QStringLiteral("Times New Roman"));
}

// One sale from the lines the price keys added to what the receipt prints,
// what is recorded and which receipt number it takes.
struct SaleCase
{
    // The name goes to SCOPED_TRACE, so a failure names its case.
    const char* name;
    std::vector<std::array<const char*, 3>> lines; // item, price type, price as the key offers it
    std::optional<QString> typedTotal;             // typed over the sum in TOTAL
    QStringList tender;                            // coin and note buttons pressed
    QString client;                                // the account customer picked
    const char* button;                            // the payment button
    std::optional<bool> answer;                    // to the question the payment asks
    // This is the receipt number held in Settings before the payment.
    QString storedReceiptNo = QStringLiteral("0000000041");
    QStringList usedBefore; // receipt numbers of sales recorded earlier

    QStringList printed;  // receipt lines, in order; empty: nothing printed
    QStringList recorded; // Itemtransactions: Price|Paytype|Tax|Item|Pricetype
    QStringList tickets;  // account Tickets: CLIENTNAME|GOODS|PRICETOPAY
    QString receiptNo;    // the number the sale took; empty: none
    QString said;         // part of what the operator was told or asked; empty: nothing
};

// These are the fixture's three lines: 17.00 with 1.55 tax.
const std::vector<std::array<const char*, 3>> ThreeLines = {
    {"Compost", "Trailer", "11.00"}, {"Compost", "Small bag", "5.50"}, {"Tip fee", "Car", "0.50"}};

// The name is longer than the 25 characters a ticket CLIENTNAME holds, and only the table-driven
// test seeds it.
const QString LongClient = QStringLiteral("Southern Districts Landscaping Co"); // 33 characters

// Prices are rounded half up as each line is added, and the recorded line taxes always add up to
// the printed tax. Here 0.25 + 0.09 + 0.01 = 0.35 = 3.82 / 11, although 2.68 / 11 alone is 0.24. A
// typed total adds a DISCOUNT or ADJUSTMENT line for the difference (10.00 - 17.00 = -7.00, or
// 17.50 - 17.00 = 0.50), and its tax closes the gap: 0.91 - 1.55 = -0.64 and 1.59 - 1.55 = 0.04.
// The account discount gives 30.00 - 33.00 = -3.00 with tax 2.73 - 3.00 = -0.27.
const SaleCase SaleCases[] = {
    {.name = "prices with more than two decimals are rounded as each line is added",
     .lines = {{"Topsoil", "Bag", "2.675"}, {"Gravel", "Bag", "1.005"}, {"Sand", "Scoop", "0.125"}},
     .button = "btpaymentType2",
     .printed = {"Topsoil - Bag 2.68", "Gravel - Bag 1.01", "Sand - Scoop 0.13", "Tax 0.35",
                 "Total 3.82", "VISA", "Receipt No: 0000000041"},
     .recorded = {"2.68|VISA|0.25|Topsoil|Bag", "1.01|VISA|0.09|Gravel|Bag",
                  "0.13|VISA|0.01|Sand|Scoop"},
     .receiptNo = QStringLiteral("0000000041")},
    {.name = "a total typed below the lines is recorded as a discount",
     .lines = ThreeLines,
     .typedTotal = QStringLiteral("10"),
     .button = "btpaymentType3",
     .printed = {"Compost - Trailer 11.00", "Compost - Small bag 5.50", "Tip fee - Car 0.50",
                 "DISCOUNT - Total -7.00", "Tax 0.91", "Total 10.00", "EFT"},
     .recorded = {"11.00|EFT|1.00|Compost|Trailer", "5.50|EFT|0.50|Compost|Small bag",
                  "0.50|EFT|0.05|Tip fee|Car", "-7.00|EFT|-0.64|DISCOUNT|Total"},
     .receiptNo = QStringLiteral("0000000041")},
    {.name = "a total typed above the lines is recorded as an adjustment",
     .lines = ThreeLines,
     .typedTotal = QStringLiteral("17.50"),
     .button = "btpaymentType4",
     .printed = {"Tip fee - Car 0.50", "ADJUSTMENT - Total 0.50", "Tax 1.59", "Total 17.50",
                 "MCARD"},
     .recorded = {"11.00|MCARD|1.00|Compost|Trailer", "5.50|MCARD|0.50|Compost|Small bag",
                  "0.50|MCARD|0.05|Tip fee|Car", "0.50|MCARD|0.04|ADJUSTMENT|Total"},
     .receiptNo = QStringLiteral("0000000041")},
    {.name = "an account sale with a discount puts it on a ticket too",
     .lines = {{"Mulch", "Bag", "11"}, {"Tip fee", "Car", "22"}},
     .typedTotal = QStringLiteral("30"),
     .client = QStringLiteral("Green Acres"),
     .button = "btpaymentType6",
     .printed = {"Mulch - Bag 11.00", "Tip fee - Car 22.00", "DISCOUNT - Total -3.00", "Tax 2.73",
                 "Total 30.00", "ACCOUNT"},
     .recorded = {"11.00|ACCOUNT|1.00|Mulch|Bag", "22.00|ACCOUNT|2.00|Tip fee|Car",
                  "-3.00|ACCOUNT|-0.27|DISCOUNT|Total"},
     .tickets = {"Green Acres|Mulch - Bag|11.00", "Green Acres|Tip fee - Car|22.00",
                 "Green Acres|DISCOUNT - Total|-3.00"},
     .receiptNo = QStringLiteral("0000000041")},
    {.name = "a sale without lines is refused",
     .lines = {},
     .button = "btpaymentType2",
     .said = QStringLiteral("There is nothing to pay for")},
    {.name = "an empty total is refused",
     .lines = ThreeLines,
     .typedTotal = QString(),
     .button = "btpaymentType2",
     .said = QStringLiteral("The TOTAL is empty.")},
    {.name = "a total that is not a number is refused",
     .lines = ThreeLines,
     .typedTotal = QStringLiteral("abc"),
     .button = "btpaymentType5",
     .said = QStringLiteral("The TOTAL \"abc\" is not a number.")},
    {.name = "too little cash tendered, and the operator says no",
     .lines = ThreeLines,
     .tender = {QStringLiteral("btTend5d")},
     .button = "btPaymentType1",
     .answer = false,
     .said = QStringLiteral("The amount tendered (5.00) is less than the total (17.00).")},
    {.name = "too little cash tendered, and the operator says yes",
     .lines = ThreeLines,
     .tender = {QStringLiteral("btTend5d")},
     .button = "btPaymentType1",
     .answer = true,
     .printed = {"Tax 1.55", "Total 17.00", "Tendered 5.00", "Change -12.00", "CASH"},
     .recorded = {"11.00|CASH|1.00|Compost|Trailer", "5.50|CASH|0.50|Compost|Small bag",
                  "0.50|CASH|0.05|Tip fee|Car"},
     .receiptNo = QStringLiteral("0000000041"),
     .said = QStringLiteral("The amount tendered (5.00) is less than the total (17.00).")},
    {.name = "account goods longer than a ticket holds are refused",
     .lines = {{"Green Waste Bag Large", "Standard", "4.40"}},
     .client = QStringLiteral("Green Acres"),
     .button = "btpaymentType6",
     .said = QStringLiteral("The goods \"Green Waste Bag Large - Standard\" has 32 characters; "
                            "the GOODS of an account ticket holds 20.")},
    {.name = "an account client name longer than a ticket holds is refused",
     .lines = ThreeLines,
     .client = LongClient,
     .button = "btpaymentType6",
     .said = QStringLiteral("has 33 characters; the CLIENTNAME of an account ticket holds 25.")},
    {.name = "a stored receipt number below one already used",
     .lines = ThreeLines,
     .button = "btpaymentType2",
     .storedReceiptNo = QStringLiteral("0000000012"),
     .usedBefore = {QStringLiteral("0000000040"), QStringLiteral("0000000012")},
     .printed = {"Total 17.00", "Receipt No: 0000000041"},
     .recorded = {"11.00|VISA|1.00|Compost|Trailer", "5.50|VISA|0.50|Compost|Small bag",
                  "0.50|VISA|0.05|Tip fee|Car"},
     .receiptNo = QStringLiteral("0000000041")},
};

TEST_F(Checkout, EachSaleAddsUpOnItsReceiptAndInItsRecords)
{
    // This adds a third client for the long-name case; the combo then holds three names.
    seed(QStringLiteral("Clients"), {QStringLiteral("NAME")}, {LongClient});
    for (const SaleCase& c : SaleCases) {
        SCOPED_TRACE(c.name);
        // Each case starts with empty tables and no receipt PDFs, so the expected rows and files
        // count only this case's payment.
        db().execute(QStringLiteral(R"(DELETE FROM "Itemtransactions")"));
        db().execute(QStringLiteral(R"(DELETE FROM "Tickets")"));
        // Rows holding just an item and a number stand for earlier sales. Numbering steps past the
        // highest one used, so with 40 and 12 used and 12 stored, the sale takes 41.
        for (const QString& number : c.usedBefore) {
            db().execute(
                QStringLiteral(
                    R"(INSERT INTO "Itemtransactions" ("Item", "Receiptno") VALUES (?, ?))"),
                {QStringLiteral("Earlier sale"), number});
        }
        for (const QString& file : receiptFiles()) {
            QFile::remove(file);
        }
        kv::Settings.CurrentReceiptNo = c.storedReceiptNo;
        m_sale.clear();
        for (const auto& [item, priceType, price] : c.lines) {
            m_sale.add(QLatin1String(item), QLatin1String(priceType), money(price));
        }
        // This counts the messages and questions already raised, so that only this case's are
        // checked.
        const std::size_t saidBefore = m_presenter->records().size();

        kv::TfmCheckout window(db(), m_sale);
        showActive(window);
        if (!c.client.isEmpty()) {
            auto& clients =
                static_cast<QComboBox&>(Control(window, QStringLiteral("cbClientName")));
            // For a missing name findText returns -1, which leaves the combo empty, and the assert
            // then fails.
            clients.setCurrentIndex(clients.findText(c.client));
            ASSERT_EQ(clients.currentText(), c.client);
        }
        // An empty typedTotal still taps and tabs, which leaves TOTAL empty for the empty-total
        // case.
        if (c.typedTotal) {
            auto& total = static_cast<QLineEdit&>(Control(window, QStringLiteral("ebTotal")));
            Tap(total);
            QTest::keyClicks(&total, *c.typedTotal);
            QTest::keyClick(&total, Qt::Key_Tab);
        }
        for (const QString& note : c.tender) {
            Tap(Control(window, note));
        }
        if (c.answer) {
            // The answer is queued before the press so that the payment's question receives it.
            m_presenter->queueAnswer(*c.answer);
        }
        Tap(Control(window, QLatin1String(c.button)));

        QStringList said;
        for (std::size_t i = saidBefore; i < m_presenter->records().size(); ++i) {
            said << m_presenter->records()[i].text;
        }
        if (c.said.isEmpty()) {
            EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
        } else {
            // c.said is matched as part of all texts joined, so a case can name just a piece of a
            // longer message.
            EXPECT_TRUE(said.join('\n').contains(c.said)) << said.join('\n').toStdString();
        }

        const QStringList files = receiptFiles();
        // A refused payment must leave no PDF and a recorded one exactly one; lines are then
        // checked in order.
        EXPECT_EQ(files.size(), c.printed.isEmpty() ? 0 : 1);
        if (!c.printed.isEmpty() && files.size() == 1) {
            const QStringList lines = PdfLines(ReadPdfWords(files.first()));
            qsizetype from = 0;
            for (const QString& line : c.printed) {
                const qsizetype at = lines.indexOf(line, from);
                EXPECT_GE(at, from) << line.toStdString() << "\n" << lines.join('\n').toStdString();
                from = std::max(from, at + 1);
            }
        }

        // The earlier-sale rows are inserted before the payment, so mid skips them here and in the
        // number check below.
        const QStringList rows =
            stored(QStringLiteral("Itemtransactions"),
                   {QStringLiteral("Price"), QStringLiteral("Paytype"), QStringLiteral("Tax"),
                    QStringLiteral("Item"), QStringLiteral("Pricetype")})
                .mid(c.usedBefore.size());
        EXPECT_EQ(rows, c.recorded);
        const QStringList numbers =
            stored(QStringLiteral("Itemtransactions"), {QStringLiteral("Receiptno")})
                .mid(c.usedBefore.size());
        // Every recorded row carries the same number. With nothing recorded, both lists are empty.
        EXPECT_EQ(numbers, QStringList(c.recorded.size(), c.receiptNo));
        EXPECT_EQ(stored(QStringLiteral("Tickets"),
                         {QStringLiteral("CLIENTNAME"), QStringLiteral("GOODS"),
                          QStringLiteral("PRICETOPAY")}),
                  c.tickets);
        // The stored number moves on only past a number a recorded sale took.
        EXPECT_EQ(kv::Settings.CurrentReceiptNo, c.receiptNo.isEmpty()
                                                     ? c.storedReceiptNo
                                                     : kv::IncrementNumberText(c.receiptNo, 1));
    }
}

} // namespace
