// What the operator meets besides the weighing itself: the checks of
// "Accept/Print", manual weighing and the Enter moves, unknown vehicles,
// "Record Tare", reprint, cancel, the ticket selection window and the
// main window's "Ticketing".
#include "app/main_window.h"
#include "config/settings.h"
#include "db/database.h"
#include "support/screenshots.h"
#include "support/wait_until.h"
#include "tickets/current_vehicles_window.h"
#include "tickets/ticket_form_checks.h"
#include "tickets/ticket_rules.h"
#include "tickets/ticket_selection_window.h"
#include "tickets/ticket_store.h"
#include "tickets/ticket_window.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;
using namespace kvtest;

namespace {

// Ticket window tests with the registers seeded; the helpers drive the window the way the operator
// does, through clicks and keys.
class TicketOperator : public TicketWindowFixture
{
protected:
    void SetUp() override
    {
        TicketWindowFixture::SetUp();
        seedRegisters();
    }
    // Ticks manual weighing and types the two weights, Enter after each.
    void weighByHand(TfmTicket& window, const QString& gross, const QString& tare)
    {
        auto* manual =
            qobject_cast<QCheckBox*>(&Control(window, QStringLiteral("ckManualWeighing")));
        // Clicking a box that is already ticked would untick it and zero the weights, so it is
        // clicked only when unticked.
        if (!manual->isChecked()) {
            QTest::mouseClick(manual, Qt::LeftButton, {}, QPoint(6, manual->height() / 2));
        }
        QLineEdit& grossBox = box(window, "ebGross");
        grossBox.selectAll();
        QTest::keyClicks(&grossBox, gross);
        // Enter in the gross box moves on to the tare box; the tare gets no Enter, leaving the
        // next key or button to the caller.
        QTest::keyClick(&grossBox, Qt::Key_Return);
        QLineEdit& tareBox = box(window, "ebTare");
        tareBox.selectAll();
        QTest::keyClicks(&tareBox, tare);
    }
    QString lastMessage() const
    {
        // value() gives an empty string when nothing has been shown yet, instead of reading before
        // the start.
        return m_presenter->texts().value(m_presenter->texts().size() - 1);
    }
    // Looks a known vehicle up for a new one-pass ticket and weighs it by hand.
    void newTicket(TfmTicket& window, const QString& rego)
    {
        // Queued before the lookup because the cycle-weigh question comes during it; No makes this
        // a one-pass ticket.
        m_presenter->queueAnswer(false); // CYCLE WEIGH?
        lookUp(window, rego, QStringLiteral("New Ticket"));
        weighByHand(window, QStringLiteral("32000"), QStringLiteral("14200"));
    }
    // Presses Accept/Print, answering "CONTENTS ONLY?" with No should it be asked.
    void accept(TfmTicket& window)
    {
        m_presenter->queueAnswer(false);
        ClickButton(window, "btPrintTicket");
    }
};

// AcceptProblem returns the message of the first check that fails, or an empty one when all pass;
// the checks run in order: both weights typed, weight on the scale, a price, then direction.
TEST(AcceptChecks, FirstFailingCheckInOrder)
{
    struct Case
    {
        const char* gross;
        const char* tare;
        bool liveToTare;
        const char* priceBox;
        const char* pricing;
        bool stockControl;
        bool direction;
        const char* message;
    };
    // Worked through: gross "0" with no price and no direction gives only "No Weight on Scale",
    // the earliest failing check; gross 32000 with tare 0 passes unless liveToTare is set, where a
    // tare of 0 or -5 fails; an empty price box fails under PricePerTonne but passes under
    // PricePerTicket.
    const Case cases[] = {
        {"", "0", false, "$1", "", false, true, "Gross or Tare Weight not Registered"},
        {"100", "", false, "$1", "", false, true, "Gross or Tare Weight not Registered"},
        {"0", "0", false, "", "PricePerTonne", true, false, "No Weight on Scale"},
        {"-40", "0", false, "$1", "", false, true, "No Weight on Scale"},
        {"32000", "0", true, "$1", "", false, true, "No Weight on Scale"},
        {"32000", "-5", true, "$1", "", false, true, "No Weight on Scale"},
        {"32000", "0", false, "$1", "", false, true, ""},
        {"32000", "0", false, "", "PricePerTonne", true, false,
         "No Product Selected or No Price To Pay"},
        {"32000", "0", false, "", "PricePerTicket", false, true, ""},
        {"32000", "0", false, "$1", "", true, false, "Direction In OR Out must be selected"},
        {"32000", "0", false, "$1", "", true, true, ""},
    };
    // Each case builds its own form and settings, so nothing carries from one row to the next.
    for (const Case& c : cases) {
        TicketForm form;
        form.gross = QLatin1String(c.gross);
        form.tare = QLatin1String(c.tare);
        form.priceBox = QLatin1String(c.priceBox);
        SettingsRecord settings;
        settings.PricingMode = QLatin1String(c.pricing);
        settings.StockLevelControl = c.stockControl;
        EXPECT_EQ(AcceptProblem(form, c.liveToTare, c.direction, settings),
                  QLatin1String(c.message))
            << c.gross << " / " << c.tare;
    }
}

TEST_F(TicketOperator, EveryButtonCaptionFitsEvenInTheSmallestWindow)
{
    TfmTicket window(db());
    showAndActivate(window);
    window.showNormal();
    // The smallest size the layout allows; processEvents lets the layout place the buttons before
    // their widths are read.
    window.resize(window.minimumSizeHint());
    QApplication::processEvents();
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->isVisible()) {
            // A button narrower than its size hint would cut its caption short.
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        }
    }
}

TEST_F(TicketOperator, AcceptRefusesWhatCannotBeATicket)
{
    TfmTicket window(db());
    showAndActivate(window);
    // 0 and 0 give a net of 0, which Accept refuses.
    weighByHand(window, QStringLiteral("0"), QStringLiteral("0"));
    EXPECT_EQ(text(window, "ebNet"), QStringLiteral("0"));
    ClickButton(window, "btPrintTicket");
    EXPECT_EQ(lastMessage(), QStringLiteral("No Weight on Scale"));

    weighByHand(window, QStringLiteral("32000"), QStringLiteral("14200"));
    // The weights now pass, so the cleared price is the first check to fail.
    box(window, "ebPriceToPay").clear();
    ClickButton(window, "btPrintTicket");
    EXPECT_EQ(lastMessage(), QStringLiteral("No Product Selected or No Price To Pay"));
    EXPECT_TRUE(tickets().isEmpty());
    // A refusal leaves the button usable for the corrected ticket.
    EXPECT_TRUE(Control(window, QStringLiteral("btPrintTicket")).isEnabled());
}

TEST_F(TicketOperator, ManualWeighingAndTheEnterMoves)
{
    TfmTicket window(db());
    showAndActivate(window);
    EXPECT_TRUE(combo(window, "cbTruckRego").lineEdit()->hasFocus());
    EXPECT_FALSE(Control(window, QStringLiteral("meCustom2")).isVisible());
    weighByHand(window, QStringLiteral("32000"), QStringLiteral("14200"));
    // 32000 - 14200 = 17800.
    EXPECT_EQ(text(window, "ebNet"), QStringLiteral("17800"));
    // Ticking or unticking zeroes all three weights.
    ClickButton(window, "ckManualWeighing");
    EXPECT_EQ(text(window, "ebGross") + text(window, "ebTare") + text(window, "ebNet"),
              QStringLiteral("000"));
    // Unticking sends the focus back to the registration box.
    EXPECT_TRUE(combo(window, "cbTruckRego").lineEdit()->hasFocus());
    ClickButton(window, "ckManualWeighing");
    // Ticking again puts the focus in the gross box.
    EXPECT_TRUE(box(window, "ebGross").hasFocus());
    box(window, "ebGross").clear();
    // An empty gross box becomes "0" on Enter, and the focus moves on to the tare.
    QTest::keyClick(&box(window, "ebGross"), Qt::Key_Return);
    EXPECT_EQ(text(window, "ebGross"), QStringLiteral("0"));
    EXPECT_TRUE(box(window, "ebTare").hasFocus());
    // Price per unit and Enter: back to the gross box while weighing by hand.
    box(window, "ebpricePerTonne").setFocus();
    QTest::keyClick(&box(window, "ebpricePerTonne"), Qt::Key_Return);
    EXPECT_TRUE(box(window, "ebGross").hasFocus());
    // Product, Enter: on to the first custom field shown.
    combo(window, "cbProduct").lineEdit()->setFocus();
    QTest::keyClick(combo(window, "cbProduct").lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(Control(window, QStringLiteral("meCustom1")).hasFocus());
    // Typed edit boxes turn upper case.
    box(window, "ebTicketNo").clear();
    QTest::keyClicks(&box(window, "ebTicketNo"), QStringLiteral("ab12"));
    EXPECT_EQ(text(window, "ebTicketNo"), QStringLiteral("AB12"));
}

TEST_F(TicketOperator, PriceFollowsNetUnlessOverridden)
{
    TfmTicket window(db());
    showAndActivate(window);
    weighByHand(window, QStringLiteral("32000"), QStringLiteral("14200"));
    // A price per unit of 2 on a net of 17800 gives 35600.00.
    QTest::keyClicks(&box(window, "ebpricePerTonne"), QStringLiteral("2"));
    EXPECT_EQ(text(window, "ebPriceToPay"), QStringLiteral("$ 35600.00"));
    ClickButton(window, "ckOverridePrice");
    // With the override ticked, a new net of 32000 - 22000 = 10000 leaves the price at 35600.00.
    weighByHand(window, QStringLiteral("32000"), QStringLiteral("22000"));
    EXPECT_EQ(text(window, "ebNet"), QStringLiteral("10000"));
    EXPECT_EQ(text(window, "ebPriceToPay"), QStringLiteral("$ 35600.00"));
    // Typing "0" after the "2" makes the price per unit 20, and 10000 × 20 = 200000.00: the
    // override holds the price against the net but not against the unit price.
    QTest::keyClicks(&box(window, "ebpricePerTonne"), QStringLiteral("0"));
    EXPECT_EQ(text(window, "ebPriceToPay"), QStringLiteral("$ 200000.00"));
}

TEST_F(TicketOperator, UnknownVehicleAnsweredNoGoesOnWithoutRegisterData)
{
    TfmTicket window(db());
    showAndActivate(window);
    // The two answers are queued in the order the questions come: first no new vehicle, then no
    // cycle weigh.
    m_presenter->queueAnswer(false); // NOT FOUND - Create New Vehicle?
    m_presenter->queueAnswer(false); // CYCLE WEIGH?
    lookUp(window, QStringLiteral("NEW999"), QStringLiteral("New Ticket"));
    EXPECT_EQ(m_presenter->texts(), (QStringList{"NEW999 NOT FOUND - Create New Vehicle?",
                                                 "NEW999 - CYCLE WEIGH THIS VEHICLE?"}));
    // Answered No, the vehicle gets no register data: no client and a tare of 0.
    EXPECT_EQ(text(window, "cbClientName"), QString());
    EXPECT_EQ(text(window, "ebTare"), QStringLiteral("0"));
    // The box that has the focus once the window is active again.
    QWidget* focus = window.focusWidget();
    // Either the combo or its line edit may hold the focus, so both are accepted.
    EXPECT_TRUE(focus == &combo(window, "cbProduct") ||
                focus == combo(window, "cbProduct").lineEdit())
        << (focus ? focus->objectName().toStdString() : "none");
}

TEST_F(TicketOperator, PickingACompletionWithEnterLooksTheVehicleUpOnce)
{
    TfmTicket window(db());
    showAndActivate(window);
    // Every selection window that opens is answered "New Ticket".
    const ModalWatch answer([](QWidget& shown) {
        if (auto* selection = qobject_cast<TfmTicketSelection*>(&shown)) {
            ClickButton(*selection, QStringLiteral("xpButton2"));
        }
        return false; // and every later one
    });
    QLineEdit* typed = combo(window, "cbTruckRego").lineEdit();
    typed->setFocus();
    QTest::keyClicks(typed, QStringLiteral("ABC1"));
    // The completer's popup offers the registrations starting with "ABC1"; Down then Return picks
    // "ABC12", as the checks below expect.
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    // Waits until the cycle-weigh question was asked and no selection window is open any more.
    ASSERT_TRUE(waitUntil([&] {
        return !m_presenter->textsOf(QStringLiteral("question")).isEmpty() &&
               ActiveModal<TfmTicketSelection>() == nullptr;
    }));
    // A second lookup would have been queued behind the first.
    processPendingEvents();
    EXPECT_EQ(text(window, "cbTruckRego"), QStringLiteral("ABC12"));
    // Exactly one question shows the vehicle was looked up once.
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("question")),
              QStringList{"ABC12 - CYCLE WEIGH THIS VEHICLE?"});
}

TEST_F(TicketOperator, WithoutVehiclePromptsTheTareIsThatOfTheExactTruck)
{
    // With this setting no vehicle-creation question is asked, so only the cycle-weigh No is
    // queued for each lookup.
    Settings.DontPrompttoCreateNewVehicle = true;
    TfmTicket window(db());
    showAndActivate(window);
    struct Case
    {
        const char* rego;
        const char* tare;
    };
    // "ABC12" starts like "ABC123" yet gets its own tare of 9000, and the unknown "ZZZ999" gets 0
    // rather than a near match.
    for (const Case& c : {Case{"ABC123", "14200"}, Case{"ZZZ999", "0"}, Case{"ABC12", "9000"}}) {
        // Cleared first so the previous vehicle's tare cannot stay in the box.
        ClickButton(window, "btClear");
        m_presenter->queueAnswer(false);
        lookUp(window, QLatin1String(c.rego), QStringLiteral("New Ticket"));
        EXPECT_EQ(text(window, "ebTare"), QLatin1String(c.tare)) << c.rego;
        // In every case the client name stays empty.
        EXPECT_EQ(text(window, "cbClientName"), QString());
    }
    // No confirm question came from any of the three lookups.
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("confirm")), QStringList{});
}

TEST_F(TicketOperator, RecordTareWritesOnlyToAKnownTruck)
{
    TfmTicket window(db());
    showAndActivate(window);
    // The gross of 15100 is the weight Record Tare writes.
    weighByHand(window, QStringLiteral("15100"), QStringLiteral("0"));
    QTest::keyClicks(combo(window, "cbTruckRego").lineEdit(), QStringLiteral("NOPE1"));
    ClickButton(window, "btCycleWeigh");
    // An unknown registration is refused with a message naming it in quotes, and no row is written
    // for it.
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("\"NOPE1\"")));
    combo(window, "cbTruckRego").lineEdit()->clear();
    QTest::keyClicks(combo(window, "cbTruckRego").lineEdit(), QStringLiteral("ABC123"));
    ClickButton(window, "btCycleWeigh");
    // Only ABC123 changes, from 14200 to 15100; ABC12 and D07 keep their tares.
    EXPECT_EQ(stored(QStringLiteral("Trucks"), {"REGO", "TARE"}),
              (QStringList{"ABC123|15100", "ABC12|9000", "D07|14200"}));
    EXPECT_EQ(lastMessage(), QStringLiteral("Tare 15100 Kg recorded for ABC123."));
}

TEST_F(TicketOperator, CancelAsksAndDeletesOnlyOnYes)
{
    seedTicket(QStringLiteral("000001"), QStringLiteral("ABC123"), QStringLiteral("I"));
    TfmTicket window(db());
    showAndActivate(window);
    for (const bool yes : {false, true}) {
        // Retyped each pass, since after a cancel attempt the window proposes the next number.
        box(window, "ebTicketNo").clear();
        QTest::keyClicks(&box(window, "ebTicketNo"), QStringLiteral("000001"));
        // No on the first pass, Yes on the second; the question names the ticket both times.
        m_presenter->queueAnswer(yes);
        ClickButton(window, "btCancelTicket");
        EXPECT_EQ(m_presenter->textsOf(QStringLiteral("confirm")).last(),
                  QStringLiteral("DELETE TICKET NO: 000001 ?"));
        EXPECT_EQ(tickets().size(), yes ? 0 : 1);
        // A cancelled number is never handed out again.
        EXPECT_EQ(text(window, "ebTicketNo"), QLatin1String("000002"));
    }
}

TEST_F(TicketOperator, ReprintPrintsTheStoredTicketWithItsOwnDriver)
{
    TicketStore store(db());
    TicketForm complete = SampleForm();
    complete.contentsOnly = true;
    // Stores the sample form as a complete, contents-only ticket straight through the store; its
    // printout callback does nothing.
    store.save(complete, false, [](const TicketPrintout&) {});

    TfmTicket window(db());
    showAndActivate(window);
    // Another vehicle looked up since: its driver must not reach the reprint.
    m_presenter->queueAnswer(false);
    lookUp(window, QStringLiteral("ABC12"), QStringLiteral("New Ticket"));
    // The window now holds Bo Bell, ABC12's driver, while the stored ticket names Sam Hill.
    EXPECT_EQ(window.TruckDriver(), QStringLiteral("Bo Bell"));
    box(window, "ebTicketNo").clear();
    QTest::keyClicks(&box(window, "ebTicketNo"), QStringLiteral("000001"));
    // A reprint is counted by the PDF files before and after; exactly one more is expected.
    const QStringList before = pdfFiles();
    ClickButton(window, "btReprintTicket");
    const QStringList after = pdfFiles();
    ASSERT_EQ(after.size(), before.size() + 1) << m_presenter->texts().join('\n').toStdString();
    // The page text is read from the newest PDF.
    const QString page = PdfLayoutText(pdfPath(after.last()));
    EXPECT_TRUE(page.contains(QStringLiteral("Name of Driver of Vehicle: Sam Hill")));
    EXPECT_TRUE(page.contains(QStringLiteral("GROSS MASS: 32000 Kg")));
    EXPECT_TRUE(page.contains(QStringLiteral("CONTENTS ONLY")));
    EXPECT_TRUE(page.contains(QStringLiteral("Date: 17/03/24")));
    // The reprint changes no row and leaves the window for the next ticket.
    EXPECT_EQ(ticketColumns({"TICKETNO", "STATUS", "SECONDWGT"}), QStringList{"000001|C|32000"});
    EXPECT_EQ(text(window, "ebTicketNo"), QStringLiteral("000002"));
    EXPECT_EQ(text(window, "cbTruckRego"), QString());
}

TEST_F(TicketOperator, TicketSelectionListsNewAndTheOpenTicketsOfTheVehicle)
{
    seedTicket(QStringLiteral("000120"), QStringLiteral("ABC123"), QStringLiteral("I"));
    // 000121 is closed ("C") and stays out of the list below; the two open ones follow "New
    // Ticket".
    seedTicket(QStringLiteral("000121"), QStringLiteral("ABC123"), QStringLiteral("C"));
    seedTicket(QStringLiteral("000125"), QStringLiteral("ABC123"), QStringLiteral("I"));
    TicketStore store(db());
    for (const bool select : {true, false}) {
        TfmTicketSelection selection(store, QStringLiteral("ABC123"));
        EXPECT_EQ(selection.windowTitle(), QStringLiteral("Ticket Selection"));
        EXPECT_EQ(text(selection, "ebRego"), QStringLiteral("ABC123"));
        EXPECT_TRUE(box(selection, "ebRego").isReadOnly());
        auto* list = selection.findChild<QListWidget*>(QStringLiteral("lbTickets"));
        QStringList entries;
        for (int row = 0; row < list->count(); ++row) {
            entries << list->item(row)->text();
        }
        EXPECT_EQ(entries, (QStringList{"New Ticket", "Complete Ticket: 000120",
                                        "Complete Ticket: 000125"}));
        EXPECT_EQ(list->currentRow(), 0);
        // Runs once exec() below has its event loop going: the first pass clicks and double-clicks
        // the third entry, the second presses xpButton1.
        QTimer::singleShot(0, &selection, [&] {
            if (select) {
                saveScreenshot(selection, QStringLiteral("ticket_selection"));
                const QPoint place = list->visualItemRect(list->item(2)).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place);
            } else {
                ClickButton(selection, "xpButton1");
            }
        });
        // A window the clicks did not close fails the test instead of hanging it.
        QTimer::singleShot(3000, &selection, [&] {
            if (selection.isVisible()) {
                ADD_FAILURE() << "the selection window stayed open";
                selection.done(-1);
            }
        });
        // Accepted with 000125 chosen; rejected leaves TicketMode empty.
        EXPECT_EQ(selection.exec(), select ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(selection.TicketMode(), QLatin1String(select ? "Complete Ticket: 000125" : ""));
    }
}

TEST_F(TicketOperator, AVehicleOnSiteIsCalledBackForItsSecondWeighing)
{
    // ABC12 is on site with open ticket 000007 and a first weight of 9500.
    seedTicket(QStringLiteral("000007"), QStringLiteral("ABC12"), QStringLiteral("I"), "9500");
    TfmTicket window(db());
    showAndActivate(window);
    weighByHand(window, QStringLiteral("30000"), QStringLiteral("0"));
    // Both handlers are armed before the click, which blocks while the windows are open; the only
    // vehicle listed is clicked.
    onModal<TfmCurrentVehicles>([](TfmCurrentVehicles& vehicles) {
        auto* list = vehicles.findChild<QListWidget*>(QStringLiteral("lbCurrentVehicles"));
        ASSERT_EQ(list->count(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
    });
    onModal<TfmTicketSelection>([](TfmTicketSelection& selection) {
        auto* list = selection.findChild<QListWidget*>(QStringLiteral("lbTickets"));
        // Row 1 is the vehicle's open ticket, the entry after "New Ticket".
        list->setCurrentRow(1);
        QTest::mouseClick(selection.findChild<QPushButton*>(QStringLiteral("xpButton2")),
                          Qt::LeftButton);
    });
    // After ten seconds any window other than the ticket window still open is closed, so a stuck
    // window fails the test instead of hanging it.
    QTimer::singleShot(10000, &window, [] {
        if (QWidget* stuck = QApplication::activeModalWidget();
            stuck && !qobject_cast<TfmTicket*>(stuck)) {
            ADD_FAILURE() << "a window stayed open";
            stuck->close();
        }
    });
    ClickButton(window, "xpButton1");
    EXPECT_EQ(text(window, "cbTruckRego"), QStringLiteral("ABC12"));
    EXPECT_EQ(window.TicketMode(), QStringLiteral("Complete Ticket: 000007"));
    EXPECT_EQ(text(window, "ebTicketNo"), QStringLiteral("000007"));
    // The first weight of 9500 becomes the tare, and 30000 - 9500 = 20500 the net.
    EXPECT_EQ(text(window, "ebTare"), QStringLiteral("9500"));
    EXPECT_EQ(text(window, "ebNet"), QStringLiteral("20500"));
}

TEST_F(TicketOperator, TicketingFromTheMainWindow)
{
    // The scale sends 5000, which the ticket window must show in its gross box.
    startScale(QStringLiteral("5000"));
    Settings.ScannerPort = QStringLiteral("NONE");
    TfmMain main;
    main.database().open(server().parameters(databaseName()));
    QAction* entry = main.action(QStringLiteral("Ticketing1"));
    ASSERT_TRUE(entry->isEnabled());
    ASSERT_TRUE(main.ticketingButton()->isEnabled());
    bool opened = false;
    // The window is opened once from the menu entry and once from the button; the flag is reset
    // after each so each way must open it.
    for (const bool fromButton : {false, true}) {
        onModal<TfmTicket>([&](TfmTicket& window) {
            opened = true;
            EXPECT_EQ(window.windowTitle(), QStringLiteral("Ticketing"));
            // No tickets are stored, so the first number proposed is 000001.
            EXPECT_EQ(text(window, "ebTicketNo"), QStringLiteral("000001"));
            EXPECT_TRUE(
                waitUntil([&] { return text(window, "ebGross") == QLatin1String("5000"); }));
            ClickButton(window, "btExit");
        });
        // Closes a ticket window still open after fifteen seconds, so the test fails rather than
        // hangs.
        QTimer::singleShot(15000, &main, [] {
            if (auto* stuck = qobject_cast<TfmTicket*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "the ticket window stayed open";
                stuck->reject();
            }
        });
        if (fromButton) {
            QTest::mouseClick(main.ticketingButton(), Qt::LeftButton);
        } else {
            entry->trigger();
        }
        EXPECT_TRUE(opened);
        opened = false;
    }
}

TEST_F(TicketOperator, NoTicketIsStoredWithoutAVehicle)
{
    Settings.PricingMode.clear(); // weights only: no price is asked for
    TfmTicket window(db());
    showAndActivate(window);
    const QString refusal = QStringLiteral("No vehicle: enter its registration and press Enter "
                                           "first.\nNothing was stored or printed.");
    // Nothing looked up yet, whichever button saves.
    for (const char* button : {"btPrintTicket", "btTareOnly", "btGrossOnly"}) {
        // The weights are retyped before each button.
        weighByHand(window, QStringLiteral("32000"), QStringLiteral("14200"));
        ClickButton(window, QLatin1String(button));
        EXPECT_EQ(lastMessage(), refusal) << button;
    }
    // None of the three buttons stored anything.
    EXPECT_TRUE(tickets().isEmpty());
    // The same button pressed again after a save (the window cleared), for a
    // one-pass ticket and for the first of two passes.
    struct Case
    {
        bool cycleWeigh;
        const char* stored;
    };
    // The one-pass ticket is stored complete ("C"); the first pass of the cycle weigh stays open
    // ("I") under the next number.
    for (const Case& c : {Case{false, "000001|ABC123|C"}, Case{true, "000002|ABC123|I"}}) {
        m_presenter->queueAnswer(c.cycleWeigh);
        lookUp(window, QStringLiteral("ABC123"), QStringLiteral("New Ticket"));
        weighByHand(window, QStringLiteral("32000"), QStringLiteral("14200"));
        accept(window);
        EXPECT_EQ(ticketColumns({"TICKETNO", "REGO", "STATUS"}).last(), QLatin1String(c.stored));
        // After the save the window no longer holds a vehicle, so the same button is refused.
        weighByHand(window, QStringLiteral("31000"), QStringLiteral("0"));
        ClickButton(window, "btPrintTicket");
        EXPECT_EQ(lastMessage(), refusal) << c.cycleWeigh;
    }
    EXPECT_EQ(ticketColumns({"TICKETNO", "REGO", "STATUS"}),
              (QStringList{"000001|ABC123|C", "000002|ABC123|I"}));
    // Only the complete ticket was printed; the open first pass gave no PDF.
    EXPECT_EQ(pdfFiles().size(), 1);
}

TEST_F(TicketOperator, TextLongerThanItsTicketColumnIsRefusedNamingFieldAndLimit)
{
    Settings.PricingMode.clear(); // weights only: no price is asked for
    const QStringList truckColumns{"REGO", "TARE", "CLIENTNAME", "ACCOUNT"};
    // NRC1's client name has 31 characters and NRC2's exactly 25, the ticket's limit.
    seed(QStringLiteral("Trucks"), truckColumns,
         {"NRC1", "14200", "NORTHERN REGIONAL COUNCIL WASTE", "NR01"});
    seed(QStringLiteral("Trucks"), truckColumns,
         {"NRC2", "14200", "NORTHERN REGIONAL COUNCIL", "NR02"});
    seed(QStringLiteral("Products"), {"NAME"}, {"SCREENED TOPSOIL PREMIUM MIX"});
    TfmTicket window(db());
    showAndActivate(window);
    struct Case
    {
        const char* rego;
        const char* product; // picked from the list; none when empty
        const char* message; // empty: stored whole
    };
    // Worked through: 31 > 25 and 28 > 20 are refused, naming the field, and nothing is stored;
    // NRC2's 25 characters fit and are stored whole.
    const Case cases[] = {
        {"NRC1", "",
         "Client Name \"NORTHERN REGIONAL COUNCIL WASTE\" is 31 characters long; a ticket holds "
         "at most 25.\nNothing was stored or printed."},
        {"ABC123", "SCREENED TOPSOIL PREMIUM MIX",
         "Goods \\ Product \"SCREENED TOPSOIL PREMIUM MIX\" is 28 characters long; a ticket "
         "holds at most 20.\nNothing was stored or printed."},
        {"NRC2", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rego);
        // Cleared before each case so the previous vehicle and product do not carry over.
        ClickButton(window, "btClear");
        newTicket(window, QLatin1String(c.rego));
        if (*c.product) {
            QComboBox& product = combo(window, "cbProduct");
            product.setCurrentIndex(product.findText(QLatin1String(c.product)));
            EXPECT_EQ(product.currentText(), QLatin1String(c.product)); // whole in its box
        }
        const qsizetype before = tickets().size();
        accept(window);
        if (*c.message) {
            EXPECT_EQ(lastMessage(), QLatin1String(c.message));
            EXPECT_EQ(tickets().size(), before);
        } else {
            EXPECT_EQ(ticketColumns({"CLIENTNAME"}).last(),
                      QStringLiteral("NORTHERN REGIONAL COUNCIL"));
        }
    }
    // Only the NRC2 ticket was stored.
    EXPECT_EQ(tickets().size(), 1);
}

TEST_F(TicketOperator, TypedTicketNumbersAreSixDigitsAndLeaveTheProposalInOrder)
{
    Settings.PricingMode.clear(); // weights only: no price is asked for
    TfmTicket window(db());
    showAndActivate(window);
    struct Case
    {
        const char* typed;
        const char* message; // empty: stored
        const char* storedAs;
        const char* proposed;
    };
    // Worked through: "12" is stored as 000012 and the proposal moves to 000013; "3" is stored as
    // 000003 but the proposal stays at 000013; typing 000013 itself moves it to 000014; "AB1" is
    // refused and stays in the box.
    const Case cases[] = {
        {"12", "", "000012", "000013"},
        {"3", "", "000003", "000013"},
        {"000013", "", "000013", "000014"},
        {"AB1",
         "Ticket number \"AB1\" is not a number of up to six digits.\nNothing was stored "
         "or printed.",
         "", "AB1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        newTicket(window, QStringLiteral("ABC123"));
        QLineEdit& number = box(window, "ebTicketNo");
        number.selectAll();
        QTest::keyClicks(&number, QLatin1String(c.typed));
        accept(window);
        if (*c.message) {
            EXPECT_EQ(lastMessage(), QLatin1String(c.message));
        } else {
            EXPECT_EQ(ticketColumns({"TICKETNO"}).last(), QLatin1String(c.storedAs));
        }
        EXPECT_EQ(text(window, "ebTicketNo"), QLatin1String(c.proposed));
        ClickButton(window, "btClear");
    }
    // The three stored numbers, in the order they were typed.
    EXPECT_EQ(ticketColumns({"TICKETNO"}), (QStringList{"000012", "000003", "000013"}));
    // The refusal of "AB1" was the only message shown in all four cases.
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("message")).size(), 1);
}

TEST(TypedTicketNumbers, PaddedToSixDigitsOrRefused)
{
    struct Case
    {
        const char* typed;
        const char* number; // empty: refused
    };
    // Up to six digits are padded with zeros; empty text, seven digits, a letter, a leading space
    // or a minus sign give no number, which value_or turns into the empty string compared.
    for (const Case& c : {Case{"1", "000001"}, Case{"12", "000012"}, Case{"123456", "123456"},
                          Case{"000000", "000000"}, Case{"", ""}, Case{"1234567", ""},
                          Case{"12A", ""}, Case{" 12", ""}, Case{"-1", ""}}) {
        EXPECT_EQ(TypedTicketNumber(QLatin1String(c.typed)).value_or(QString()),
                  QLatin1String(c.number))
            << c.typed;
    }
}

TEST_F(TicketOperator, ReprintOnlyOfACompleteTicketAndAMissingNumberIsNamed)
{
    Settings.PricingMode.clear(); // weights only: no price is asked for
    // 000001 is open with a first weight of 9500; 000002 is saved complete below.
    seedTicket(QStringLiteral("000001"), QStringLiteral("ABC12"), QStringLiteral("I"), "9500");
    TicketStore store(db());
    TicketForm complete = SampleForm();
    complete.ticketNo = QStringLiteral("000002");
    store.save(complete, false, [](const TicketPrintout&) {});
    TfmTicket window(db());
    showAndActivate(window);
    struct Case
    {
        const char* typed;
        const char* message; // empty: printed
    };
    // "1" and "2" are padded before the lookup, as the message for 000001 and the print of 000002
    // show.
    const Case cases[] = {
        {"1", "Ticket 000001 is open: ABC12 has had its first weighing only.\nIt is printed when "
              "its second weight is taken."},
        {"000009", "There is no ticket number 000009.\nNothing was printed."},
        {"2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The message and PDF counts are taken before each case, to tell what that case added.
        const qsizetype messages = m_presenter->texts().size();
        const qsizetype printed = pdfFiles().size();
        QLineEdit& number = box(window, "ebTicketNo");
        number.selectAll();
        QTest::keyClicks(&number, QLatin1String(c.typed));
        ClickButton(window, "btReprintTicket");
        if (*c.message) {
            EXPECT_EQ(lastMessage(), QLatin1String(c.message));
            EXPECT_EQ(pdfFiles().size(), printed);
        } else {
            // A printed reprint shows no message.
            EXPECT_EQ(m_presenter->texts().size(), messages);
            EXPECT_EQ(pdfFiles().size(), printed + 1);
        }
    }
    // Reprints change neither ticket's status.
    EXPECT_EQ(ticketColumns({"TICKETNO", "STATUS"}), (QStringList{"000001|I", "000002|C"}));
}

TEST_F(TicketOperator, ManualWeighingTakesDigitsOnly)
{
    TfmTicket window(db());
    showAndActivate(window);
    struct Case
    {
        const char* typed;
        const char* units;
        const char* kept;
    };
    // Worked through: letters, minus signs and, in Kg, the point are dropped, so "1.5" keeps "15";
    // in Tonnes one point is kept, so "12.5.1" keeps "12.51"; "1234567" keeps six digits.
    for (const Case& c : {Case{"12A", "Kg", "12"}, Case{"3-4", "Kg", "34"}, Case{"1.5", "Kg", "15"},
                          Case{"-40", "Kg", "40"}, Case{"12.5.1", "Tonnes", "12.51"},
                          Case{"1234567", "Kg", "123456"}}) {
        Settings.Units = QLatin1String(c.units);
        weighByHand(window, QLatin1String(c.typed), QStringLiteral("0"));
        EXPECT_EQ(text(window, "ebGross"), QLatin1String(c.kept)) << c.typed;
    }
    // Nothing was shown to the operator for any of these.
    EXPECT_EQ(m_presenter->texts(), QStringList{});
}

TEST_F(TicketOperator, RegistrationTypedInLowerCaseIsLookedUpInCapitals)
{
    TfmTicket window(db());
    showAndActivate(window);
    m_presenter->queueAnswer(false); // CYCLE WEIGH?
    // Typed in lower case, the registration is shown in capitals and finds ABC123's client and
    // account.
    lookUp(window, QStringLiteral("abc123"), QStringLiteral("New Ticket"));
    EXPECT_EQ(text(window, "cbTruckRego"), QStringLiteral("ABC123"));
    EXPECT_EQ(text(window, "cbClientName"), QStringLiteral("Acme Waste"));
    EXPECT_EQ(text(window, "ebAccount"), QStringLiteral("AC01"));
    // Only the cycle-weigh question came, so the vehicle was found rather than treated as unknown.
    EXPECT_EQ(m_presenter->texts(), QStringList{"ABC123 - CYCLE WEIGH THIS VEHICLE?"});
}

TEST_F(TicketOperator, SelectionWindowTakesEnterAndItsCancelClearsTheVehicle)
{
    seedTicket(QStringLiteral("000120"), QStringLiteral("ABC123"), QStringLiteral("I"));
    TicketStore store(db());
    TfmTicketSelection selection(store, QStringLiteral("ABC123"));
    auto* list = selection.findChild<QListWidget*>(QStringLiteral("lbTickets"));
    // Runs in exec()'s loop: Enter on the open ticket's row accepts the window.
    QTimer::singleShot(0, &selection, [&] {
        list->setCurrentRow(1);
        QTest::keyClick(list, Qt::Key_Return);
    });
    // After three seconds a window still open fails the test and is closed, so it cannot hang.
    QTimer::singleShot(3000, &selection, [&] {
        if (selection.isVisible()) {
            ADD_FAILURE() << "Enter did not pick the entry";
            selection.done(-1);
        }
    });
    EXPECT_EQ(selection.exec(), QDialog::Accepted);
    EXPECT_EQ(selection.TicketMode(), QStringLiteral("Complete Ticket: 000120"));

    TfmTicket window(db());
    showAndActivate(window);
    // Answers the selection window with xpButton1; after that the registration, client and account
    // are all empty in the ticket window.
    onModal<TfmTicketSelection>(
        [this](TfmTicketSelection& shown) { ClickButton(shown, "xpButton1"); });
    lookUp(window, QStringLiteral("ABC123"), QString());
    for (const char* name : {"cbTruckRego", "cbClientName", "ebAccount"}) {
        EXPECT_EQ(text(window, name), QString()) << name;
    }
}

} // namespace
