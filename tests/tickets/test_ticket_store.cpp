// Saving, numbering, reprint data and cancelling against a real database.
#include "core/errors.h"
#include "db/database.h"
#include "ticket_fixture.h"
#include "tickets/ticket_lookups.h"
#include "tickets/ticket_numbering.h"
#include "tickets/ticket_store.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kvtest;

namespace {

// The fixture gives each test a database. save() runs the real TicketStore::save with a printer
// that only appends each printout to m_printed, so a test can count prints and read their fields.
// m_printed keeps growing across all saves within one test.
class TicketStoreTest : public TicketFixture
{
protected:
    // Saves with a printer that records what it was given.
    SaveOutcome save(const TicketForm& form, bool stockControl = false)
    {
        // Each call builds its own TicketStore over the fixture's database.
        TicketStore store(db());
        return store.save(form, stockControl, [this](const TicketPrintout& printout) {
            m_printed.push_back(printout);
        });
    }
    std::vector<TicketPrintout> m_printed;
};

// The next number is the highest plus one, zero-padded to six digits, so "009999" gives "010000".
// An empty, shorter ("12") or longer ("1234567") highest restarts at "000001". After "999999"
// there is no next number, and the result is nullopt.
TEST(TicketNumbering, NextNumberAfterTheHighest)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "000001"},        {"000099", "000100"}, {"009999", "010000"}, {"12", "000001"},
        {"1234567", "000001"}, {"000001", "000002"}, {"999998", "999999"},
    };
    for (const auto& [highest, next] : cases) {
        EXPECT_EQ(NextTicketNumberAfter(QLatin1String(highest)), QString::fromLatin1(next))
            << highest;
    }
    EXPECT_EQ(NextTicketNumberAfter(QStringLiteral("999999")), std::nullopt);
}

// With no tickets the proposal is "000001". "ITEM" is skipped, so "000099" gives "000100". Once
// "12" is stored, the proposal falls back to "000001", the same answer NextTicketNumberAfter gives
// for "12".
TEST_F(TicketStoreTest, NextNumberComesFromTheHighestStoredTicket)
{
    TicketStore store(db());
    EXPECT_EQ(store.nextTicketNo(), QStringLiteral("000001"));
    // Counter sales on account store "ITEM"; they are not ticket numbers.
    for (const char* number : {"000041", "000099", "ITEM", "000007"}) {
        seedTicket(QLatin1String(number), QStringLiteral("X"), QStringLiteral("C"));
    }
    EXPECT_EQ(store.nextTicketNo(), QStringLiteral("000100"));
    seedTicket(QStringLiteral("12"), QStringLiteral("X"), QStringLiteral("C"));
    EXPECT_EQ(store.nextTicketNo(), QStringLiteral("000001"));
}

TEST_F(TicketStoreTest, EachKindOfWeighingWritesItsColumns)
{
    // tail holds the trailing columns in the order listed, with "<null>" marking a null column.
    // printed says whether the save should reach the printer.
    struct Case
    {
        const char* weighType;
        bool contentsOnly;
        const char* gross;
        const char* tare;
        const char* net;
        // TYPE|DRIVER|STATUS|FIRSTWGT|SECONDWGT|PRICETOPAY|FWSCALENO|SWSCALENO|DIRECTION
        const char* tail;
        bool printed;
    };
    // CYCLE WEIGH stores an open ("I") row with the gross as first weight, no second weight and no
    // second scale, and prints nothing. COMPLETE stores status "C", with tare then gross as first
    // and second weight, and prints. TARE ONLY and GROSS ONLY store a null status, a first weight
    // of 0 and the reading as second weight. contentsOnly turns CYCLE MASS into CYCLE CONTENTS and
    // GROSS MASS into CONTENTS ONLY, but leaves GROSS ONLY unchanged.
    const Case cases[] = {
        {"CYCLE WEIGH", false, "32000", "0", "32000",
         "CYCLE MASS|Sam Hill|I|32000|<null>| 35600.00|1|<null>|I", false},
        {"CYCLE WEIGH", true, "32000", "0", "32000",
         "CYCLE CONTENTS|Sam Hill|I|32000|<null>| 35600.00|1|<null>|I", false},
        {"COMPLETE", false, "32000", "14200", "17800",
         "GROSS MASS|Sam Hill|C|14200|32000| 35600.00|1|1|I", true},
        {"COMPLETE", true, "32000", "14200", "17800",
         "CONTENTS ONLY|Sam Hill|C|14200|32000| 35600.00|1|1|I", true},
        {"TARE ONLY", false, "12500", "0", "12500",
         "TARE ONLY|Sam Hill|<null>|0|12500| 35600.00|1|1|I", true},
        {"GROSS ONLY", true, "41000", "0", "41000",
         "GROSS ONLY|Sam Hill|<null>|0|41000| 35600.00|1|1|I", true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weighType);
        TicketForm form = SampleForm();
        // Numbers 000001 to 000006 give each case a free number, so numberTaken must stay empty.
        form.ticketNo = QStringLiteral("%1").arg(++number, 6, 10, QLatin1Char('0'));
        form.weighType = QLatin1String(c.weighType);
        form.contentsOnly = c.contentsOnly;
        form.gross = QLatin1String(c.gross);
        form.tare = QLatin1String(c.tare);
        form.net = QLatin1String(c.net);
        form.direction = QStringLiteral("I");
        const std::size_t printedBefore = m_printed.size();
        const SaveOutcome outcome = save(form);
        EXPECT_EQ(outcome.ticketNo, form.ticketNo);
        EXPECT_TRUE(outcome.numberTaken.isEmpty());
        // The leading columns come from SampleForm and the form's weights; the case's tail is
        // appended after them.
        const QStringList expected = QStringList{form.ticketNo,
                                                 "20240317",
                                                 "10:15:00",
                                                 "Acme Waste",
                                                 "AC01",
                                                 "Clean Fill",
                                                 "2",
                                                 "ABC123",
                                                 form.tare,
                                                 form.net,
                                                 "DOCK 4",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 form.net /* NUMNET */} +
                                     QString::fromLatin1(c.tail).split(QLatin1Char('|'));
        EXPECT_EQ(tickets().last(), expected.join(QLatin1Char('|')));
        // ASSERT rather than EXPECT, so back() is never read when nothing was printed.
        ASSERT_EQ(m_printed.size(), printedBefore + (c.printed ? 1 : 0));
        if (c.printed) {
            const TicketPrintout& printout = m_printed.back();
            EXPECT_EQ(printout.TICKETNO, form.ticketNo);
            // The printout takes its first weight from the form's tare and its second from the
            // form's gross.
            EXPECT_EQ(printout.FIRSTWGT, form.tare);
            EXPECT_EQ(printout.SECONDWGT, form.gross);
            EXPECT_EQ(printout.WeighType, form.weighType);
            EXPECT_EQ(printout.ContentsOnly, c.contentsOnly);
        }
    }
    EXPECT_EQ(tickets().size(), 6);
}

// Two rows share 000120, one complete and one open. Completing 000120 must change only the open
// one, setting its status, type and second weight, and must leave the completed 000120 and the
// open 000119 as they were.
TEST_F(TicketStoreTest, CompletingChangesExactlyThatOpenTicket)
{
    seedTicket(QStringLiteral("000120"), QStringLiteral("ABC123"), QStringLiteral("C"));
    seedTicket(QStringLiteral("000119"), QStringLiteral("ABC123"), QStringLiteral("I"));
    seedTicket(QStringLiteral("000120"), QStringLiteral("ABC123"), QStringLiteral("I"), "32000");
    TicketForm form = SampleForm();
    form.ticketMode = QStringLiteral("Complete Ticket: 000120");
    form.ticketNo = QStringLiteral("000120");
    save(form);
    EXPECT_EQ(ticketColumns({"TICKETNO", "STATUS", "TYPE", "FIRSTWGT", "SECONDWGT"}),
              (QStringList{"000120|C|CYCLE MASS|14200|<null>", "000119|I|CYCLE MASS|14200|<null>",
                           "000120|C|GROSS MASS|14200|32000"}));
    EXPECT_EQ(m_printed.size(), 1U);

    // The ticket is complete now: a second completion is refused and changes nothing.
    const QStringList before = tickets();
    // With no open 000120 left, the save throws Error. The table is unchanged and nothing more is
    // printed, so the refusal comes before printing.
    EXPECT_THROW(save(form), Error);
    EXPECT_EQ(tickets(), before);
    EXPECT_EQ(m_printed.size(), 1U);
}

// 000005 and 000006 are taken. Typing 000005 stores 000007. Typing the free 000050 stores it as
// typed. Typing 000006 then stores 000051, one above the new highest, not the gap at 000007 or
// 000008. numberTaken reports the typed number, and the printout carries the stored one.
TEST_F(TicketStoreTest, ATakenNumberIsReplacedByTheNextFreeOne)
{
    seedTicket(QStringLiteral("000005"), QStringLiteral("X"), QStringLiteral("C"));
    seedTicket(QStringLiteral("000006"), QStringLiteral("X"), QStringLiteral("C"));
    struct Case
    {
        const char* inBox;
        const char* stored;
        const char* taken;
    };
    const Case cases[] = {
        {"000005", "000007", "000005"}, {"000050", "000050", ""}, {"000006", "000051", "000006"}};
    for (const Case& c : cases) {
        TicketForm form = SampleForm();
        form.ticketNo = QLatin1String(c.inBox);
        const SaveOutcome outcome = save(form);
        EXPECT_EQ(outcome.ticketNo, QLatin1String(c.stored)) << c.inBox;
        EXPECT_EQ(outcome.numberTaken, QLatin1String(c.taken)) << c.inBox;
        EXPECT_EQ(m_printed.back().TICKETNO, QLatin1String(c.stored));
    }
}

// The cases run in order on one database. A number typed outside the six-digit form ("ABC") is
// stored without moving the proposal. Completing 000010 leaves the proposal where it was. Storing
// 999999 leaves no proposal at all.
TEST_F(TicketStoreTest, EachSaveReadsTheNumberToProposeNext)
{
    seedTicket(QStringLiteral("000005"), QStringLiteral("X"), QStringLiteral("C"));
    seedTicket(QStringLiteral("000010"), QStringLiteral("ABC123"), QStringLiteral("I"));
    seedTicket(QStringLiteral("ITEM"), QStringLiteral("X"), QStringLiteral("C"));
    struct Case
    {
        const char* mode;
        const char* inBox;
        const char* stored;
        const char* next; // nullptr: the six-digit range is used up
    };
    // In order: each case sees the tickets of the ones before it.
    const Case cases[] = {
        {"New Ticket", "000011", "000011", "000012"},
        {"New Ticket", "000500", "000500", "000501"}, // typed above the highest
        {"New Ticket", "ABC", "ABC", "000501"},       // outside the numbered range
        {"New Ticket", "000005", "000501", "000502"}, // taken: stored under the next free one
        {"Complete Ticket: 000010", "000010", "000010", "000502"},
        {"New Ticket", "999999", "999999", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inBox);
        TicketForm form = SampleForm();
        form.ticketMode = QLatin1String(c.mode);
        form.ticketNo = QLatin1String(c.inBox);
        const SaveOutcome outcome = save(form, true);
        EXPECT_EQ(outcome.ticketNo, QLatin1String(c.stored));
        const std::optional<QString> expected =
            c.next ? std::optional<QString>(QLatin1String(c.next)) : std::nullopt;
        EXPECT_EQ(outcome.nextTicketNo, expected);
        // The proposal is the one a separate read would give.
        EXPECT_EQ(TicketStore(db()).nextTicketNo(), expected);
    }
}

// With 999999 stored, both a blank box and a typed 999999 throw TicketNumbersFull. No row is added
// and nothing is printed.
TEST_F(TicketStoreTest, AfterTheLastSixDigitNumberNothingIsStored)
{
    seedTicket(QStringLiteral("999999"), QStringLiteral("X"), QStringLiteral("C"));
    EXPECT_EQ(TicketStore(db()).nextTicketNo(), std::nullopt);
    for (const char* inBox : {"", "999999"}) {
        TicketForm form = SampleForm();
        form.ticketNo = QLatin1String(inBox);
        EXPECT_THROW(save(form), TicketNumbersFull) << inBox;
    }
    EXPECT_EQ(tickets().size(), 1);
    EXPECT_TRUE(m_printed.empty());
    // A default-built TicketNumbersFull already carries the wording the user sees.
    EXPECT_TRUE(TicketNumbersFull().message().contains(QStringLiteral("used up")));
}

// In each case the tare is 32000 and the gross 14200, so 17800 is moved. For example, 1000 with
// direction "I" becomes 18800, and with "O" it becomes -16800. A blank stock counts as 0, and
// decimals survive (20000.5 becomes 2200.5). A blank direction, stock control off, CYCLE WEIGH and
// TARE ONLY leave the stock as it was. GROSS ONLY with "O" does move it.
TEST_F(TicketStoreTest, StockMovesOnlyWhenATicketIsCompleted)
{
    struct Case
    {
        const char* weighType;
        const char* direction;
        bool stockControl;
        const char* inStock;
        const char* after;
    };
    const Case cases[] = {
        {"COMPLETE", "I", true, "1000", "18800"},    {"COMPLETE", "O", true, "1000", "-16800"},
        {"COMPLETE", "I", true, "", "17800"},        {"COMPLETE", "O", true, "20000.5", "2200.5"},
        {"COMPLETE", "", true, "1000", "1000"},      {"COMPLETE", "I", false, "1000", "1000"},
        {"CYCLE WEIGH", "I", true, "1000", "1000"},  {"TARE ONLY", "O", true, "1000", "1000"},
        {"GROSS ONLY", "O", true, "1000", "-16800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.weighType) + " " + c.direction);
        // Products are cleared each time so that one Clean Fill row holds the case's opening
        // stock.
        db().execute(QStringLiteral("DELETE FROM \"Products\""));
        seed(QStringLiteral("Products"), {QStringLiteral("NAME"), QStringLiteral("INSTOCK")},
             {QStringLiteral("Clean Fill"), QLatin1String(c.inStock)});
        TicketForm form = SampleForm();
        // A blank box lets the store choose the number, so repeated saves in this loop do not
        // collide.
        form.ticketNo.clear();
        form.weighType = QLatin1String(c.weighType);
        form.direction = QLatin1String(c.direction);
        // The loaded pass first: the mass is the same either way.
        form.tare = QStringLiteral("32000");
        form.gross = QStringLiteral("14200");
        save(form, c.stockControl);
        EXPECT_EQ(stored(QStringLiteral("Products"), {QStringLiteral("INSTOCK")}),
                  QStringList{QLatin1String(c.after)});
    }
}

// A printer that throws makes the whole save throw Error. No ticket row remains and the stock
// stays at 1000, so the print comes before anything is kept. The next save still gets 000001,
// showing the failed attempt used up no number, and it moves the stock to 18800.
TEST_F(TicketStoreTest, APrintFailureStoresNothingAndTheStoreGoesOn)
{
    seed(QStringLiteral("Products"), {QStringLiteral("NAME"), QStringLiteral("INSTOCK")},
         {QStringLiteral("Clean Fill"), QStringLiteral("1000")});
    TicketStore store(db());
    TicketForm form = SampleForm();
    form.direction = QStringLiteral("I");
    EXPECT_THROW(
        store.save(form, true,
                   [](const TicketPrintout&) { throw Error(QStringLiteral("Paper out")); }),
        Error);
    EXPECT_TRUE(tickets().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("Products"), {QStringLiteral("INSTOCK")}),
              QStringList{QStringLiteral("1000")});
    EXPECT_EQ(save(form, true).ticketNo, QStringLiteral("000001"));
    EXPECT_EQ(tickets().size(), 1);
    EXPECT_EQ(stored(QStringLiteral("Products"), {QStringLiteral("INSTOCK")}),
              QStringList{QStringLiteral("18800")});
}

TEST_F(TicketStoreTest, AFailedCommitAfterThePrintSaysTheTicketWasNotStored)
{
    // A check the server makes only at commit time.
    db().execute(
        QStringLiteral("CREATE FUNCTION refuse_ticket() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN RAISE EXCEPTION 'ticket store is read-only'; END $$"));
    // DEFERRABLE INITIALLY DEFERRED postpones the trigger until commit, so it fires only after the
    // ticket has already been printed.
    db().execute(QStringLiteral("CREATE CONSTRAINT TRIGGER refuse AFTER INSERT ON \"Tickets\" "
                                "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "
                                "EXECUTE FUNCTION refuse_ticket()"));
    try {
        save(SampleForm());
        // This line is reached only when no exception is thrown; any exception other than
        // TicketNotStored escapes the catch and also fails the test.
        FAIL() << "the save went through";
    } catch (const TicketNotStored& error) {
        // The message names the number that was printed and carries the server's own reason.
        EXPECT_TRUE(error.message().contains(QStringLiteral("000001 was printed")));
        EXPECT_TRUE(error.message().contains(QStringLiteral("read-only")));
    }
    EXPECT_EQ(m_printed.size(), 1U);
    EXPECT_TRUE(tickets().isEmpty());
}

// For each case a ticket is stored, then reprinted against a window that now holds another driver
// and a Dock label. The printout must take the driver, the custom text "DOCK 4", the date as
// "17/03/24", the price without its symbol and the contents flag from the stored row. An open
// CYCLE WEIGH row has an empty second weight.
TEST_F(TicketStoreTest, AReprintPrintsWhatTheRowHolds)
{
    struct Case
    {
        const char* weighType;
        bool contentsOnly;
        bool contentsPrinted;
        const char* secondWeight;
    };
    const Case cases[] = {{"COMPLETE", true, true, "32000"},
                          {"COMPLETE", false, false, "32000"},
                          {"CYCLE WEIGH", true, true, ""},
                          {"CYCLE WEIGH", false, false, ""}};
    for (const Case& c : cases) {
        TicketForm form = SampleForm();
        form.ticketNo.clear();
        form.weighType = QLatin1String(c.weighType);
        form.contentsOnly = c.contentsOnly;
        const QString number = save(form).ticketNo;
        TicketStore store(db());
        const std::optional<TicketRow> row = store.find(number);
        ASSERT_TRUE(row);
        TicketForm window; // another vehicle's driver in the window now
        window.truckDriver = QStringLiteral("Other Driver");
        window.customShown.at(1) = true;
        window.customLabel.at(1) = QStringLiteral("Dock");
        const TicketPrintout printout = TicketStore::ReprintOf(*row, window);
        EXPECT_EQ(printout.ContentsOnly, c.contentsPrinted) << c.weighType;
        EXPECT_EQ(printout.TruckDriver, QStringLiteral("Sam Hill"));
        EXPECT_EQ(printout.dateBox, QStringLiteral("17/03/24"));
        EXPECT_EQ(printout.priceBox, QStringLiteral(" 35600.00"));
        EXPECT_EQ(printout.customText.at(1), QStringLiteral("DOCK 4"));
        EXPECT_EQ(printout.SECONDWGT, QLatin1String(c.secondWeight));
        // An open ticket prints its first weight.
        const TicketWeightLines lines = BuildWeightLines(printout, "%0.0f", "Kg");
        // The gross line reads 32000 either way: the second weight of a complete ticket, or the
        // first weight of an open one.
        EXPECT_EQ(lines.gross, QStringLiteral("   GROSS MASS: 32000 Kg   ")) << c.weighType;
    }
    // find returns nullopt for a number that has no row.
    EXPECT_EQ(TicketStore(db()).find(QStringLiteral("000777")), std::nullopt);
}

// Each cancel deletes one row. The first call removes the row seeded first (A) and leaves B, the
// second call removes B, and the third finds nothing and returns false.
TEST_F(TicketStoreTest, CancelDeletesTheFirstRowWithTheNumber)
{
    seedTicket(QStringLiteral("000003"), QStringLiteral("A"), QStringLiteral("C"));
    seedTicket(QStringLiteral("000003"), QStringLiteral("B"), QStringLiteral("I"));
    TicketStore store(db());
    EXPECT_TRUE(store.cancel(QStringLiteral("000003")));
    EXPECT_EQ(ticketColumns({"TICKETNO", "REGO"}), QStringList{"000003|B"});
    EXPECT_TRUE(store.cancel(QStringLiteral("000003")));
    EXPECT_FALSE(store.cancel(QStringLiteral("000003")));
}

// Only open ("I") rows for exactly that registration are listed. The completed 000121 and the
// other vehicle's 000122 are left out. The match is case-sensitive, so "abc123" finds none.
TEST_F(TicketStoreTest, OpenTicketsOfAVehicle)
{
    seedTicket(QStringLiteral("000120"), QStringLiteral("ABC123"), QStringLiteral("I"));
    seedTicket(QStringLiteral("000121"), QStringLiteral("ABC123"), QStringLiteral("C"));
    seedTicket(QStringLiteral("000122"), QStringLiteral("XYZ9"), QStringLiteral("I"));
    seedTicket(QStringLiteral("000125"), QStringLiteral("ABC123"), QStringLiteral("I"));
    TicketStore store(db());
    EXPECT_EQ(store.openTickets(QStringLiteral("ABC123")), (QStringList{"000120", "000125"}));
    EXPECT_TRUE(store.openTickets(QStringLiteral("abc123")).isEmpty());
}

// A truck is found only by its exact registration, and an unknown client gives an empty account.
// recordTare returns false for a truck that does not exist and adds no row for it. addProduct
// refuses when the register is empty, when the name is already there, or when the name is empty;
// "Sand" is added only after Clean Fill exists.
TEST_F(TicketStoreTest, RegisterLookups)
{
    seed(QStringLiteral("Trucks"),
         {QStringLiteral("REGO"), QStringLiteral("TARE"), QStringLiteral("CLIENTNAME"),
          QStringLiteral("ACCOUNT"), QStringLiteral("DRIVER"), QStringLiteral("Goods")},
         {QStringLiteral("ABC123"), QStringLiteral("14200"), QStringLiteral("Acme Waste"),
          QStringLiteral("AC01"), QStringLiteral("Sam Hill"), QStringLiteral("Clean Fill")});
    seed(QStringLiteral("Clients"), {QStringLiteral("NAME"), QStringLiteral("ACCOUNT")},
         {QStringLiteral("Acme Waste"), QStringLiteral("AC01")});
    TicketLookups lookups(db());
    const std::optional<TruckRecord> truck = lookups.truck(QStringLiteral("ABC123"));
    ASSERT_TRUE(truck);
    EXPECT_EQ(truck->tare, QStringLiteral("14200"));
    EXPECT_EQ(truck->driver, QStringLiteral("Sam Hill"));
    EXPECT_EQ(truck->goods, QStringLiteral("Clean Fill"));
    EXPECT_FALSE(lookups.truck(QStringLiteral("abc123")));
    EXPECT_EQ(lookups.clientAccount(QStringLiteral("Acme Waste")), QStringLiteral("AC01"));
    EXPECT_EQ(lookups.clientAccount(QStringLiteral("Nobody")), QString());

    // "Record Tare" writes only to a truck that exists.
    EXPECT_FALSE(lookups.recordTare(QStringLiteral("NEW1"), QStringLiteral("9000")));
    EXPECT_TRUE(lookups.recordTare(QStringLiteral("ABC123"), QStringLiteral("15100")));
    EXPECT_EQ(stored(QStringLiteral("Trucks"), {QStringLiteral("REGO"), QStringLiteral("TARE")}),
              QStringList{"ABC123|15100"});

    // A typed product joins a register that has products.
    EXPECT_FALSE(lookups.addProduct(QStringLiteral("Sand")));
    seed(QStringLiteral("Products"), {QStringLiteral("NAME")}, {QStringLiteral("Clean Fill")});
    EXPECT_FALSE(lookups.addProduct(QStringLiteral("Clean Fill")));
    EXPECT_FALSE(lookups.addProduct(QString()));
    EXPECT_TRUE(lookups.addProduct(QStringLiteral("Sand")));
    EXPECT_EQ(lookups.productNames(), (QStringList{"Clean Fill", "Sand"}));
}

} // namespace
