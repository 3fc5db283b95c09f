// What only the trucks window does: its opening from the ticket window
// (NewVehicleMode), the focus rule, the client and goods lists and the
// account looked up from the client box.

#include "core/shared_state.h"
#include "db/database.h"
#include "register_fixture.h"
#include "registers/trucks_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kvtest;

namespace {

class TrucksWindow : public RegisterFixture
{
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        // Each test starts as if opened from the menu (caller 1); the focus test expects caller 1
        // to focus the registration box and caller 2 the account box, so tests needing the
        // ticket-window opening set 2 themselves.
        TruckWindowCaller = 1;
        // Two clients differ only in case, "Acme Waste" (AC01) and "acme waste" (LC03), so the
        // sort-order and account-lookup tests can tell an exact match from a case-blind one.
        for (const auto& [name, account] :
             {std::pair{"Bell Haulage", "BH02"}, std::pair{"Acme Waste", "AC01"},
              std::pair{"acme waste", "LC03"}}) {
            seed(QStringLiteral("Clients"), {QStringLiteral("NAME"), QStringLiteral("ACCOUNT")},
                 {QLatin1String(name), QLatin1String(account)});
        }
        for (const char* product : {"Green Waste", "Clean Fill"}) {
            seed(QStringLiteral("Products"), {QStringLiteral("NAME")}, {QLatin1String(product)});
        }
    }
    // The tests' expectations read each stored row as its REGO, ACCOUNT and TARE joined by "|",
    // with "<null>" where a column holds null and nothing where it holds an empty string.
    QStringList trucks()
    {
        return stored(QStringLiteral("Trucks"),
                      {QStringLiteral("REGO"), QStringLiteral("ACCOUNT"), QStringLiteral("TARE")});
    }
    // The named control must be a QComboBox: qobject_cast gives null for any other widget, and the
    // result is dereferenced at once.
    static QComboBox& combo(QWidget& window, const char* name)
    {
        return *qobject_cast<QComboBox*>(&Control(window, QLatin1String(name)));
    }
    // A key as the operator's keyboard delivers it: to the completion list
    // while it is open, else to the control with the focus.
    static void press(QComboBox& box, Qt::Key key)
    {
        QAbstractItemView* list = box.completer()->popup();
        QTest::keyClick(
            list->isVisible() ? static_cast<QWidget*>(list) : QApplication::focusWidget(), key);
    }
    // Tests that type keys or check the focus call this first; the assertion stops the test if the
    // window never becomes active, since keys and focus checks depend on it.
    void showActive(QWidget& window)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// Typing the start of an existing key and leaving with Tab keeps what was
// typed: a new key that begins like an old one can be entered and saved.
TEST_F(TrucksWindow, TabKeepsTheTypedTextAndANewKeyIsSavedAsTyped)
{
    // The seeded "ABC 123" begins with "AB", so the registration completer has a candidate when
    // "AB" is typed; a Tab that took the completion would turn "AB" into "ABC 123".
    seed(QStringLiteral("Trucks"), {QStringLiteral("REGO"), QStringLiteral("ACCOUNT")},
         {QStringLiteral("ABC 123"), QStringLiteral("AC01")});
    TfmTrucks window(db());
    showActive(window);
    QComboBox& rego = combo(window, "cbRego");
    rego.setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("AB"));
    EXPECT_EQ(rego.currentText(), QStringLiteral("AB"));
    press(rego, Qt::Key_Tab);
    EXPECT_EQ(rego.currentText(), QStringLiteral("AB"));
    // Tab really left the registration box, so leaving it, not just the keystroke, kept the typed
    // text.
    EXPECT_NE(QApplication::focusWidget(), rego.lineEdit());

    QComboBox& client = combo(window, "cbClientNAme");
    client.setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Bell"));
    press(client, Qt::Key_Tab);
    EXPECT_EQ(client.currentText(), QStringLiteral("Bell"));
    // "Bell" is only the start of "Bell Haulage", so no account is filled.
    EXPECT_EQ(BoxText(window, QStringLiteral("ebAccount")), QString());

    Click(window, QStringLiteral("xpButton1"));
    // Saving raises no confirm prompt, and the new truck "AB" is stored with empty account and
    // tare beside the seeded row, whose tare stays null.
    EXPECT_TRUE(m_presenter->textsOf(QStringLiteral("confirm")).isEmpty());
    EXPECT_EQ(trucks(), (QStringList{"ABC 123|AC01|<null>", "AB||"}));
}

// The completion list offers the names that begin with what was typed; only an
// explicit pick from it (arrow key, Enter) takes one and fills its account.
TEST_F(TrucksWindow, PickingFromTheCompletionListTakesTheName)
{
    TfmTrucks window(db());
    showActive(window);
    QComboBox& client = combo(window, "cbClientNAme");
    client.setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Be"));
    // Only "Bell Haulage" begins with "Be", so the list holds one entry while the box still shows
    // just "Be".
    ASSERT_TRUE(client.completer()->popup()->isVisible());
    EXPECT_EQ(client.completer()->completionCount(), 1);
    EXPECT_EQ(client.currentText(), QStringLiteral("Be"));
    // Down selects the single entry and Return takes it, which also fills the account box from
    // that client.
    press(client, Qt::Key_Down);
    press(client, Qt::Key_Return);
    EXPECT_EQ(client.currentText(), QStringLiteral("Bell Haulage"));
    EXPECT_EQ(BoxText(window, QStringLiteral("ebAccount")), QStringLiteral("BH02"));
}

TEST_F(TrucksWindow, HasNoCloseBox)
{
    TfmTrucks window(db());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Trucks"));
    // CustomizeWindowHint without WindowCloseButtonHint leaves the title bar with no close box;
    // opened this way the window is not in new-vehicle mode.
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window.NewVehicleMode());
}

TEST_F(TrucksWindow, FromTheTicketWindowSaveClosesWithOkAndCloseWithCancel)
{
    // Each case names the button pressed, the result exec() must return and the Trucks rows
    // expected afterwards.
    struct Case
    {
        const char* button;
        int result;
        QStringList stored;
    };
    // xpButton3 closes with Rejected and stores nothing; xpButton1 saves "NEW 1" with account AC01
    // and tare 9800 and closes with Accepted.
    const Case cases[] = {{"xpButton3", QDialog::Rejected, {}},
                          {"xpButton1", QDialog::Accepted, {"NEW 1|AC01|9800"}}};
    TruckWindowCaller = 2;
    for (const Case& step : cases) {
        SCOPED_TRACE(step.button);
        TfmTrucks window(db());
        window.setNewVehicleMode(true);
        window.setRegistration(QStringLiteral("NEW 1"));
        // exec() blocks in its own event loop, so the boxes are filled and the button clicked from
        // a zero-delay timer that runs inside that loop.
        QTimer::singleShot(0, &window, [&] {
            SetBoxText(window, QStringLiteral("ebAccount"), QStringLiteral("AC01"));
            SetBoxText(window, QStringLiteral("ebTAre"), QStringLiteral("9800"));
            Click(window, QLatin1String(step.button));
        });
        EXPECT_EQ(window.exec(), step.result);
        EXPECT_EQ(trucks(), step.stored);
    }
    // The presenter recorded nothing across both cases, so neither path showed a message.
    EXPECT_TRUE(m_presenter->records().empty());
}

TEST_F(TrucksWindow, FromTheMenuSaveKeepsTheWindowOpen)
{
    TfmTrucks window(db());
    window.show();
    // The caller is still 1 from SetUp, so saving leaves the window visible; only the registration
    // was set, so account and tare are stored empty.
    SetBoxText(window, QStringLiteral("cbRego"), QStringLiteral("MENU 1"));
    Click(window, QStringLiteral("xpButton1"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(trucks(), QStringList{QStringLiteral("MENU 1||")});
}

TEST_F(TrucksWindow, FocusStartsOnTheRegistrationFromTheMenuElseOnTheAccount)
{
    // Each pair is a caller value and the control that must hold the focus once the window is
    // active.
    const std::pair<int, const char*> cases[] = {{1, "cbRego"}, {2, "ebAccount"}};
    for (const auto& [caller, expected] : cases) {
        SCOPED_TRACE(expected);
        TruckWindowCaller = caller;
        TfmTrucks window(db());
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(QApplication::focusWidget(), &Control(window, QLatin1String(expected)));
    }
}

TEST_F(TrucksWindow, ListsEveryClientAndProductInSortOrder)
{
    TfmTrucks window(db());
    // "acme waste" sorts after "Bell Haulage", as in a case-sensitive comparison where upper-case
    // letters come first.
    EXPECT_EQ(ComboItems(window, QStringLiteral("cbClientNAme")),
              (QStringList{"Acme Waste", "Bell Haulage", "acme waste"}));
    EXPECT_EQ(ComboItems(window, QStringLiteral("cbGoods")),
              (QStringList{"Clean Fill", "Green Waste"}));
}

TEST_F(TrucksWindow, TypingAClientNameFillsItsAccountExactly)
{
    TfmTrucks window(db());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QComboBox& client = combo(window, "cbClientNAme");
    client.setFocus();
    struct Case
    {
        const char* typed;
        const char* shown; // as typed: nothing is completed without a pick
        const char* account;
    };
    const Case cases[] = {{"Bell Haulage", "Bell Haulage", "BH02"},
                          {"acme waste", "acme waste", "LC03"},
                          {"Acme", "Acme", ""}, // a start of a name is not the name
                          {"Nobody", "Nobody", ""}};
    for (const Case& step : cases) {
        SCOPED_TRACE(step.typed);
        // The account box gets a marker before each case, so a name with no client must clear it
        // to "" rather than leave an earlier account behind; "acme waste" giving LC03 rather than
        // AC01 shows the lookup matches case exactly.
        SetBoxText(window, QStringLiteral("ebAccount"), QStringLiteral("typed"));
        client.lineEdit()->clear();
        QTest::keyClicks(&client, QLatin1String(step.typed));
        EXPECT_EQ(client.currentText(), QLatin1String(step.shown));
        EXPECT_EQ(BoxText(window, QStringLiteral("ebAccount")), QLatin1String(step.account));
    }
}

TEST_F(TrucksWindow, EnterMovesOnAndTakesAClientNameTypedInFull)
{
    TfmTrucks window(db());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // A Save pressed by mistake would store this registration.
    SetBoxText(window, QStringLiteral("cbRego"), QStringLiteral("T1"));
    QComboBox& client = combo(window, "cbClientNAme");
    client.setFocus();
    QTest::keyClicks(&client, QStringLiteral("Bell Haulage"));
    // Return on the full name "Bell Haulage" selects its item, index 1 in the sorted list, fills
    // BH02 and moves the focus on to the driver name box.
    QTest::keyClick(&client, Qt::Key_Return);
    EXPECT_EQ(client.currentText(), QStringLiteral("Bell Haulage"));
    EXPECT_EQ(client.currentIndex(), 1);
    EXPECT_EQ(BoxText(window, QStringLiteral("ebAccount")), QStringLiteral("BH02"));
    EXPECT_EQ(QApplication::focusWidget(), &Control(window, QStringLiteral("ebDriverNAme")));

    QComboBox& goods = combo(window, "cbGoods");
    goods.setFocus();
    // Return in the goods box also moves the focus on to the driver name box.
    QTest::keyClick(&goods, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), &Control(window, QStringLiteral("ebDriverNAme")));

    Control(window, QStringLiteral("ebAccount")).setFocus();
    // Return in the account box moves the focus to the capacity box.
    QTest::keyClick(&Control(window, QStringLiteral("ebAccount")), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), &Control(window, QStringLiteral("ebCapacity")));
    // Enter in a box never presses a button.
    EXPECT_TRUE(trucks().isEmpty());
}

} // namespace
