// The settings window as an installer uses it, over a real database and a
// throwaway settings file: what "Done" stores and changes in the running
// program, refused numbers, the refilling after sub-windows, the buttons.

#include "access/password_hash.h"
#include "access/password_window.h"
#include "access/refusal_delay.h"
#include "app/main_window.h"
#include "config/json_settings_store.h"
#include "config/settings.h"
#include "core/shared_state.h"
#include "db/database.h"
#include "db/operator_register.h"
#include "db/schema.h"
#include "registers/register_fixture.h"
#include "scale/scale_models.h"
#include "setup/settings_window.h"
#include "support/modal_watch.h"
#include "support/screenshots.h"
#include "support/settings_file.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kvtest;

namespace {

// Drives the real settings window, TfmSettings, the way an operator would, over the fixture's
// database and a throwaway settings file held in m_settings. Each test opens the window with
// open() and finds controls by object name. It then types, clicks or picks in them, presses a
// button and checks up to three places. These are the values on disk, read back through a fresh
// JsonSettingsStore; the global Settings the running program uses; and the messages recorded by
// m_presenter or the test platform. Before input is sent, the helpers switch to the tab holding
// the control so that keys and clicks reach a visible widget. Sub-windows are replaced by
// callbacks in SettingsWindowActions, handed to open().
class SettingsWindow : public RegisterFixture
{
protected:
    // The window is built over the fixture's database, then shown and activated. The test waits
    // for activation so that later key clicks land in this window and not in whichever window was
    // active before.
    std::unique_ptr<TfmSettings> open(SettingsWindowActions actions = {})
    {
        auto window = std::make_unique<TfmSettings>(db(), std::move(actions));
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    // Replaces a box's text the way an operator does: select all, type.
    static void type(QWidget& window, const QString& name, const QString& text)
    {
        // qobject_cast gives null for a control that is not a QLineEdit. The ASSERT then names the
        // control, and, being in a void helper, it returns from the helper only, not from the
        // test.
        auto* box = qobject_cast<QLineEdit*>(&Control(window, name));
        ASSERT_NE(box, nullptr) << name.toStdString();
        showTabOf(window, *box);
        box->setFocus();
        box->selectAll();
        // Select-all followed by Delete empties the box through key events rather than setText, so
        // the box is changed the way an operator changes it.
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    static void typeLines(QWidget& window, const QString& name, const QStringList& lines)
    {
        auto* memo = qobject_cast<QPlainTextEdit*>(&Control(window, name));
        ASSERT_NE(memo, nullptr) << name.toStdString();
        showTabOf(window, *memo);
        memo->setFocus();
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_Delete);
        // Return is pressed between lines but never after the last one. So {"Welcome", "Open 7-5"}
        // gives exactly two lines, with no trailing empty line.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                QTest::keyClick(memo, Qt::Key_Return);
            }
            QTest::keyClicks(memo, lines.at(i));
        }
    }
    static void choose(QWidget& window, const QString& name)
    {
        auto* button = qobject_cast<QAbstractButton*>(&Control(window, name));
        ASSERT_NE(button, nullptr) << name.toStdString();
        showTabOf(window, *button);
        // The click lands 6 pixels in from the left at half height, inside the button for any
        // button wider than 6 pixels.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    static void pick(QWidget& window, const QString& name, const QString& entry)
    {
        auto* list = qobject_cast<QComboBox*>(&Control(window, name));
        ASSERT_NE(list, nullptr) << name.toStdString();
        // findText gives -1 when no entry matches, which stops the helper with the missing entry
        // named. setCurrentIndex changes the choice without a mouse click.
        const int index = list->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        list->setCurrentIndex(index);
    }
    static bool checked(QWidget& window, const QString& name)
    {
        return qobject_cast<QAbstractButton*>(&Control(window, name))->isChecked();
    }
    static QString memoText(QWidget& window, const QString& name)
    {
        return qobject_cast<QPlainTextEdit*>(&Control(window, name))->toPlainText();
    }
    static QTabWidget& tabs(QWidget& window)
    {
        return *window.findChild<QTabWidget*>(QStringLiteral("pcSettings"));
    }
    static void showTabOf(QWidget& window, QWidget& control)
    {
        // Every page is checked, and the one containing the control becomes current. A control on
        // no page leaves the current tab as it was.
        QTabWidget& pages = tabs(window);
        for (int i = 0; i < pages.count(); ++i) {
            if (pages.widget(i)->isAncestorOf(&control)) {
                pages.setCurrentIndex(i);
            }
        }
    }
    QByteArray settingsFileContent() const
    {
        QFile file(m_settings.path());
        // A file that cannot be opened, because nothing has been saved yet, reads as empty. The
        // refusal test relies on this to show that nothing was written.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::optional<StoredValue> storedValue(const QString& name) const
    {
        // A new store is made on each call, so it reads the file as it stands after the window's
        // save.
        const JsonSettingsStore store(m_settings.path());
        return store.read(SettingsKey, name);
    }

    SettingsFile m_settings;
};

TEST_F(SettingsWindow, DoneStoresEveryKeyWithItsTypeAndTheProgramUsesItAtOnce)
{
    // The product seeded here is what cbVessel2Product can offer as "Clean Fill".
    seed(QStringLiteral("Products"), {QStringLiteral("NAME")}, {QStringLiteral("Clean Fill")});
    // value(2) gives the third model in the list, or an empty string if the list is shorter.
    const QString model = ScaleModelList().value(2);
    auto window = open();
    QWidget& w = *window;

    type(w, QStringLiteral("ebPrinterHorizontalScale"), QStringLiteral("1.25"));
    type(w, QStringLiteral("ebCustomLabel1"), QStringLiteral("Load"));
    type(w, QStringLiteral("ebCustomlabel3"), QStringLiteral("Origin"));
    type(w, QStringLiteral("ebCaption20"), QStringLiteral("Drinks"));
    choose(w, QStringLiteral("rbScale1Com3"));
    choose(w, QStringLiteral("rbScale2Baud19200"));
    choose(w, QStringLiteral("rbScannerNone"));
    choose(w, QStringLiteral("rbScannerBaud4800"));
    pick(w, QStringLiteral("cbScaleTypes1"), model);
    type(w, QStringLiteral("ebLineFeedBetweenTickets"), QStringLiteral("3"));
    choose(w, QStringLiteral("ckDontPrompttoCreateNewVehicle"));
    choose(w, QStringLiteral("ckStockLevelControl"));
    type(w, QStringLiteral("ebDriverCodeLength"), QStringLiteral("5"));
    pick(w, QStringLiteral("cbVessel2Product"), QStringLiteral("Clean Fill"));
    type(w, QStringLiteral("ebVessel8Capacity"), QStringLiteral("40"));
    choose(w, QStringLiteral("rbDocket"));
    choose(w, QStringLiteral("rbPricePerticket"));
    type(w, QStringLiteral("ebPricePerticket"), QStringLiteral("12.50"));
    choose(w, QStringLiteral("rbCurrencyEuro"));
    choose(w, QStringLiteral("rbTonnes"));
    type(w, QStringLiteral("ebOwnerName"), QStringLiteral("Tip Site Ltd"));
    type(w, QStringLiteral("ebCompanyNo"), QStringLiteral("51 824 753 556"));
    type(w, QStringLiteral("ebPrinterFontSize"), QStringLiteral("12"));
    typeLines(w, QStringLiteral("meFooterMessage"),
              {QStringLiteral("Thank you"), QStringLiteral("Drive safely")});
    choose(w, QStringLiteral("ckPasswordEnabled"));
    type(w, QStringLiteral("ebCustomerNAme"), QStringLiteral("Tip Shop"));
    choose(w, QStringLiteral("ckPrintTaxInvoiceOnReceipt")); // on by default: now off
    typeLines(w, QStringLiteral("meHeader"),
              {QStringLiteral("Welcome"), QStringLiteral("Open 7-5")});
    typeLines(w, QStringLiteral("meFooter"), {QStringLiteral("Goodbye")});
    choose(w, QStringLiteral("ckAutomaticRecieptPrinting"));
    type(w, QStringLiteral("ebFontSize"), QStringLiteral("9"));
    type(w, QStringLiteral("ebReceiptHorizontalScale"), QStringLiteral("1.5"));
    // Emptying the vertical scale box is not refused. The table below expects the key to be stored
    // as "1".
    type(w, QStringLiteral("ebReceiptVerticalScale"), QString());
    type(w, QStringLiteral("ebReceiptNo"), QStringLiteral("42"));
    type(w, QStringLiteral("ebCrossingThreshold"), QStringLiteral("750"));
    pick(w, QStringLiteral("cbDrawerPort"), QStringLiteral("NO DRAWER"));
    choose(w, QStringLiteral("ckDirectDrawerConnection"));
    type(w, QStringLiteral("ebDrawerOpenSequence"), QStringLiteral("27,112,0,50,250"));

    // Done runs only after every edit above, so one save has to carry all of them together.
    Click(w, QStringLiteral("btDone"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    // No message was recorded, so no box's contents were refused.
    EXPECT_TRUE(m_presenter->records().empty());

    struct Case
    {
        const char* name;
        ValueType type;
        QVariant value;
    };
    // Stored types differ by key. Check boxes are Boolean, the two font sizes Integer and
    // PrinterHorizontalScale Float, while the other numbers, such as the line feeds, driver code
    // length and receipt scales, are stored as Text. Untouched keys such as CustomLabel2,
    // HeaderLine19 and FooterMessage5 are still written, as empty text. rbScannerNone stores
    // "NONE" and rbDocket stores TicketType "0". The typed receipt number "42" is stored padded to
    // ten digits.
    const Case cases[] = {
        {"PrinterHorizontalScale", ValueType::Float, 1.25},
        {"CustomLabel1", ValueType::Text, "Load"},
        {"CustomLabel2", ValueType::Text, ""},
        {"CustomLabel3", ValueType::Text, "Origin"},
        {"HotkeyCaption20", ValueType::Text, "Drinks"},
        {"ScalePort1", ValueType::Text, "3"},
        {"ScaleBaudRate2", ValueType::Text, "19200"},
        {"ScannerPort", ValueType::Text, "NONE"},
        {"ScannerBaudRate", ValueType::Text, "4800"},
        {"CurrentPrinterName", ValueType::Text, ""},
        {"ScaleMakeModel1", ValueType::Text, model},
        {"ScaleMakeModel2", ValueType::Text, ""},
        {"LinefeedBetweentickets", ValueType::Text, "3"},
        {"DontPrompttoCreateNewVehicle", ValueType::Boolean, true},
        {"StockLevelControl", ValueType::Boolean, true},
        {"DriverCodeLength", ValueType::Text, "5"},
        {"Vessel2Product", ValueType::Text, "Clean Fill"},
        {"Vessel1Product", ValueType::Text, ""},
        {"Vessel8Capacity", ValueType::Text, "40"},
        {"TicketType", ValueType::Text, "0"},
        {"PricingMode", ValueType::Text, "PricePerTicket"},
        {"PricePerTicket", ValueType::Text, "12.50"},
        {"CurrencySymbol", ValueType::Text, "€"},
        {"Units", ValueType::Text, "Tonnes"},
        {"OwnerName", ValueType::Text, "Tip Site Ltd"},
        {"ABN", ValueType::Text, "51 824 753 556"},
        {"PrinterFontsize", ValueType::Integer, 12},
        {"FooterMessage1", ValueType::Text, "Thank you"},
        {"FooterMessage2", ValueType::Text, "Drive safely"},
        {"FooterMessage5", ValueType::Text, ""},
        {"PasswordEnabled", ValueType::Boolean, true},
        {"CustomerName", ValueType::Text, "Tip Shop"},
        {"PrintTaxInvoiceOnReceipt", ValueType::Boolean, false},
        {"HeaderLine0", ValueType::Text, "Welcome"},
        {"HeaderLine1", ValueType::Text, "Open 7-5"},
        {"HeaderLine19", ValueType::Text, ""},
        {"FooterLine0", ValueType::Text, "Goodbye"},
        {"AutomaticRecieptPrint", ValueType::Boolean, true},
        {"ReceiptPrinterName", ValueType::Text, ""},
        {"RecieptFontSize", ValueType::Integer, 9},
        {"ReceiptHorizontalScale", ValueType::Text, "1.5"},
        {"ReceiptVerticalScale", ValueType::Text, "1"},
        {"CurrentReceiptNo", ValueType::Text, "0000000042"},
        {"DrawerPort", ValueType::Text, "NO DRAWER"},
        {"DirectDrawerConnection", ValueType::Boolean, true},
        {"DrawerOpenSequence", ValueType::Text, "27,112,0,50,250"},
        {"CrossingThreshold", ValueType::Text, "750"},
    };
    // The ASSERT stops the test at the first missing key, before the empty optional would be
    // dereferenced. The key's name is printed with each failure.
    for (const Case& c : cases) {
        const auto value = storedValue(QLatin1String(c.name));
        ASSERT_TRUE(value.has_value()) << c.name;
        EXPECT_EQ(value->type, c.type) << c.name;
        EXPECT_EQ(value->data, c.value)
            << c.name << " holds " << value->data.toString().toStdString();
    }
    // The line feeds keep the spelling that installers find in older stores.
    EXPECT_TRUE(settingsFileContent().contains("\"LinefeedBetweentickets\""));

    // The running program has the new values, converted as the loader would.
    EXPECT_EQ(Settings.LineFeedBetweenTickets, 3);
    // Values kept as Text on disk, such as "5", appear as numbers in the running Settings.
    EXPECT_EQ(Settings.DriverCodeLength, 5);
    EXPECT_EQ(Settings.TicketType, 0);
    EXPECT_EQ(Settings.PrinterFontsize, 12);
    EXPECT_EQ(Settings.RecieptFontSize, 9);
    EXPECT_DOUBLE_EQ(Settings.ReceiptHorizontalScale, 1.5);
    EXPECT_DOUBLE_EQ(Settings.PrinterHorizontalScale, 1.25);
    EXPECT_DOUBLE_EQ(Settings.CrossingThreshold, 750);
    // The receipt number keeps its padded text form in the running program too.
    EXPECT_EQ(Settings.CurrentReceiptNo, QStringLiteral("0000000042"));
    EXPECT_EQ(Settings.ScalePort1, QStringLiteral("3"));
    EXPECT_EQ(Settings.ScaleMakeModel1, model);
    EXPECT_EQ(Settings.VesselProduct[2], QStringLiteral("Clean Fill"));
    EXPECT_EQ(Settings.FooterMessage[2], QStringLiteral("Drive safely"));
    EXPECT_EQ(Settings.HeaderLine[1], QStringLiteral("Open 7-5"));
    EXPECT_FALSE(Settings.PrintTaxInvoiceOnReceipt);

    // A later start loads exactly what the window left in the running program.
    JsonSettingsStore store(m_settings.path());
    const SettingsRecord loaded = LoadSettings(store).settings;
    // The reloaded record is compared with Settings field by field. A key stored with a type the
    // loader reads differently would show up as a mismatch here.
    EXPECT_EQ(loaded.LineFeedBetweenTickets, Settings.LineFeedBetweenTickets);
    EXPECT_EQ(loaded.Units, Settings.Units);
    EXPECT_EQ(loaded.CurrencySymbol, Settings.CurrencySymbol);
    EXPECT_EQ(loaded.PrinterFontsize, Settings.PrinterFontsize);
    EXPECT_EQ(loaded.RecieptFontSize, Settings.RecieptFontSize);
    EXPECT_EQ(loaded.ScannerPort, Settings.ScannerPort);
    EXPECT_EQ(loaded.PricePerTicket, Settings.PricePerTicket);
    EXPECT_EQ(loaded.FooterLine, Settings.FooterLine);

    // The main window weighs in tonnes as soon as it is active again.
    WeightFormat = QStringLiteral("%0.0f");
    TfmMain mainWindow;
    mainWindow.FormActivate();
    EXPECT_EQ(WeightFormat, QStringLiteral("%0.2f"));
}

TEST_F(SettingsWindow, ANumberBoxThatHoldsNoNumberOrOneOutOfRangeStopsDoneBeforeAnythingIsWritten)
{
    // box is the control to fill and text is what is typed into it. tab is the caption of the page
    // that must be shown after the refusal, and names is a fragment the message must contain.
    struct Case
    {
        const char* box;
        const char* text;
        const char* tab;
        const char* names;
    };
    const Case cases[] = {
        {"ebLineFeedBetweenTickets", "two", "General", "\"LineFeedBetweenTickets\""},
        {"ebDriverCodeLength", "4x", "Driver Station", "\"Driver Code Length\""},
        {"ebPrinterFontSize", "12.5", "General", "\"Font Size\" on the \"General\" tab"},
        {"ebFontSize", "big", "Receipt", "\"Font Size\" on the \"Receipt\" tab"},
        {"ebReceiptHorizontalScale", "wide", "Receipt", "\"Horizontal Scale\""},
        {"ebReceiptVerticalScale", "1.2.3", "Receipt", "\"Vertical Scale\""},
        // Numbers, but outside what the setting can sensibly hold.
        {"ebLineFeedBetweenTickets", "30000000", "General",
         "\"LineFeedBetweenTickets\" on the \"General\" tab must be a whole number from 0 to 99"},
        {"ebLineFeedBetweenTickets", "-1", "General", "from 0 to 99"},
        {"ebDriverCodeLength", "21", "Driver Station",
         "\"Driver Code Length\" on the \"Driver "
         "Station\" tab must be a whole number from 0 "
         "to 20"},
        {"ebPrinterFontSize", "0", "General",
         "\"Font Size\" on the \"General\" tab must be a "
         "whole number from 4 to 72"},
        {"ebFontSize", "500", "Receipt",
         "\"Font Size\" on the \"Receipt\" tab must be a whole "
         "number from 4 to 72"},
        {"ebReceiptHorizontalScale", "0", "Receipt", "must be a number from 0.1 to 10"},
        {"ebReceiptVerticalScale", "1e9", "Receipt", "\"Vertical Scale\""},
        {"ebReceiptVerticalScale", "inf", "Receipt", "\"Vertical Scale\""},
        {"ebPrinterHorizontalScale", "-2", "General",
         "\"Horizontal Scale\" on the \"General\" "
         "tab must be a number from 0.1 to 10"},
        {"ebCrossingThreshold", "heavy", "Scales", "\"Crossing Threshold\""},
        {"ebCrossingThreshold", "0", "Scales",
         "\"Crossing Threshold\" on the \"Scales\" tab must be a number from 1 to 1000000"},
    };
    // Each case opens a new window. Valid edits to CustomLabel1 and ReceiptNo come first, to show
    // that good edits are held back too when any one box is refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        auto window = open();
        const auto before = m_presenter->records().size();
        type(*window, QStringLiteral("ebCustomLabel1"), QStringLiteral("Not saved"));
        type(*window, QStringLiteral("ebReceiptNo"), QStringLiteral("77"));
        type(*window, QLatin1String(c.box), QLatin1String(c.text));
        // Done is pressed while the third tab is showing, so the later tab check shows that the
        // window moved to the page of the refused box.
        tabs(*window).setCurrentIndex(2);
        Click(*window, QStringLiteral("btDone"));

        EXPECT_TRUE(window->isVisible());
        // Each refused Done adds exactly one message.
        ASSERT_EQ(m_presenter->records().size(), before + 1);
        const QString message = m_presenter->records().back().text;
        EXPECT_TRUE(message.contains(QLatin1String(c.names))) << message.toStdString();
        // The message quotes the refused text, for example "30000000" or "1e9".
        EXPECT_TRUE(message.contains(QLatin1String(c.text))) << message.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), &Control(*window, QLatin1String(c.box)));
        EXPECT_EQ(tabs(*window).tabText(tabs(*window).currentIndex()), QLatin1String(c.tab));
        // Nothing reached the store or the running program; the edits stay for correction.
        EXPECT_TRUE(settingsFileContent().isEmpty()) << settingsFileContent().constData();
        EXPECT_TRUE(Settings.CustomLabel[1].isEmpty());
        // The default receipt number, shown padded, is unchanged: the "77" was never applied.
        EXPECT_EQ(Settings.CurrentReceiptNo, QStringLiteral("0000000001"));
        // The window stays open with every edit still in place, including the valid ones.
        EXPECT_EQ(BoxText(*window, QStringLiteral("ebCustomLabel1")), QStringLiteral("Not saved"));
    }
}

// "Done" leaves one audit event naming each changed setting with its old and
// new value; a password's value never reaches it.
TEST_F(SettingsWindow, DoneRecordsWhatItChangedInTheAuditTrail)
{
    // Reads the BEFORE and AFTER columns of every 'settings saved' event in serial order and joins
    // each pair as "before -> after".
    const auto settingsEvents = [this] {
        SqlQuery query(db().connectionName(), QStringLiteral("settingsEvents"));
        query.setSql(QStringLiteral("SELECT \"BEFORE\", \"AFTER\" FROM \"AuditEvents\" WHERE "
                                    "\"KIND\" = 'settings saved' ORDER BY serial"));
        query.open();
        QStringList events;
        for (query.first(); !query.eof(); query.next()) {
            events.append(query.text(QStringLiteral("BEFORE")) + QStringLiteral(" -> ") +
                          query.text(QStringLiteral("AFTER")));
        }
        return events;
    };
    {
        // A first save with no edits sets the baseline, so the count taken next does not depend on
        // whether that save recorded an event.
        auto window = open();
        Click(*window, QStringLiteral("btDone"));
    }
    const qsizetype first = settingsEvents().size();
    // This is the owner name as it stood before the edit. The expected event embeds it on the old
    // side.
    const QString before = Settings.OwnerName;
    {
        auto window = open();
        type(*window, QStringLiteral("ebOwnerName"), QStringLiteral("Dunmore Quarry"));
        Click(*window, QStringLiteral("btDone"));
    }
    const QStringList events = settingsEvents();
    ASSERT_EQ(events.size(), first + 1)
        << kvtest::TestPlatform().texts().join(QLatin1Char('\n')).toStdString();
    // Only the changed key appears, as a JSON object on each side.
    EXPECT_EQ(events.last(),
              QStringLiteral("{\"OwnerName\": \"%1\"} -> {\"OwnerName\": \"Dunmore Quarry\"}")
                  .arg(before));
    {
        // A third save with no edits must add no event.
        auto window = open();
        Click(*window, QStringLiteral("btDone"));
    }
    EXPECT_EQ(settingsEvents().size(), first + 1) << "nothing changed, nothing recorded";
}

// Sign-in is switched on only where a Manager can still manage it.
TEST_F(SettingsWindow, OperatorsSignInNeedsAnActiveManager)
{
    // The first round has no Manager, and the second adds one. Nothing is reset between rounds, so
    // the Manager is added to the same database the first round used.
    for (const bool managerExists : {false, true}) {
        SCOPED_TRACE(managerExists ? "with a Manager" : "without a Manager");
        if (managerExists) {
            OperatorRegister(db()).add({QStringLiteral("Mia"), HashPassword(QStringLiteral("m1")),
                                        AccessLevel::Manager, true});
        }
        auto window = open();
        choose(*window, QStringLiteral("ckOperatorSignIn"));
        Click(*window, QStringLiteral("btDone"));
        // Without a Manager the whole Done is refused. OperatorSignIn stays false and the window
        // is not accepted.
        EXPECT_EQ(Settings.OperatorSignIn, managerExists);
        EXPECT_EQ(window->result() == QDialog::Accepted, managerExists);
        if (!managerExists) {
            EXPECT_EQ(kvtest::TestPlatform().texts().last(),
                      QStringLiteral("Operators can sign in only once there is an active "
                                     "Manager: add one in the Operators window first.\n"
                                     "Nothing was saved."));
        }
    }
    // The global is reset so that later tests start with sign-in off.
    Settings.OperatorSignIn = false;
}

TEST_F(SettingsWindow, APrinterScaleThatIsNoNumberIsSkippedSilently)
{
    // Set before the window opens, so the box is filled from it and shows "0.75".
    Settings.PrinterHorizontalScale = 0.75;
    auto window = open();
    EXPECT_EQ(BoxText(*window, QStringLiteral("ebPrinterHorizontalScale")), QStringLiteral("0.75"));
    type(*window, QStringLiteral("ebPrinterHorizontalScale"), QStringLiteral("abc"));
    type(*window, QStringLiteral("ebOwnerName"), QStringLiteral("Saved"));
    Click(*window, QStringLiteral("btDone"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(m_presenter->records().empty());
    // The unreadable scale is neither stored nor applied, while the owner name from the same save
    // is both.
    EXPECT_FALSE(storedValue(QStringLiteral("PrinterHorizontalScale")).has_value());
    EXPECT_DOUBLE_EQ(Settings.PrinterHorizontalScale, 0.75);
    EXPECT_EQ(Settings.OwnerName, QStringLiteral("Saved"));
}

TEST_F(SettingsWindow, ReceiptNumbersArePaddedToTenDigits)
{
    // A short number is padded with zeros to ten digits. A longer one is kept whole, not cut, and
    // already padded input stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"42", "0000000042"}, {"123456789012", "123456789012"}, {"0000000007", "0000000007"}};
    for (const auto& [typed, stored] : cases) {
        auto window = open();
        type(*window, QStringLiteral("ebReceiptNo"), QLatin1String(typed));
        Click(*window, QStringLiteral("btDone"));
        EXPECT_EQ(m_settings.read(SettingsKey, QStringLiteral("CurrentReceiptNo")),
                  QLatin1String(stored));
        EXPECT_EQ(Settings.CurrentReceiptNo, QLatin1String(stored));
    }
}

TEST_F(SettingsWindow, PricingChoices)
{
    struct Case
    {
        const char* button;
        const char* mode;
        const char* price; // what PricePerTicket holds afterwards
    };
    // No pricing keeps the old "7.00" even though "99" was typed, per tonne stores "0.00", and per
    // ticket stores the typed "99".
    const Case cases[] = {{"rbNoPricing", "", "7.00"},
                          {"rbpriceperTonne", "PricePerTonne", "0.00"},
                          {"rbPricePerticket", "PricePerTicket", "99"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Both globals are reset in each round, so every case starts with per-ticket pricing
        // checked and "7.00" shown.
        Settings.PricingMode = QStringLiteral("PricePerTicket");
        Settings.PricePerTicket = QStringLiteral("7.00");
        auto window = open();
        EXPECT_TRUE(checked(*window, QStringLiteral("rbPricePerticket")));
        EXPECT_EQ(BoxText(*window, QStringLiteral("ebPricePerticket")), QStringLiteral("7.00"));
        choose(*window, QLatin1String(c.button));
        type(*window, QStringLiteral("ebPricePerticket"), QStringLiteral("99"));
        Click(*window, QStringLiteral("btDone"));
        EXPECT_EQ(Settings.PricingMode, QLatin1String(c.mode));
        EXPECT_EQ(Settings.PricePerTicket, QLatin1String(c.price));
    }
}

TEST_F(SettingsWindow, ReturningFromASubWindowShowsStoredValuesButKeepsReceiptEdits)
{
    Settings.CustomLabel[2] = QStringLiteral("Stored label");
    Settings.HotkeyCaption[3] = QStringLiteral("Stored caption");
    Settings.Units = QStringLiteral("Kg");
    Settings.ScannerPort = QStringLiteral("2");
    Settings.OwnerName = QStringLiteral("Stored owner");
    Settings.LineFeedBetweenTickets = 4;
    Settings.PrinterHorizontalScale = 1.5;
    int opened = 0;
    SettingsWindowActions actions;
    // The stub opens a real modal dialog that accepts itself on the next turn of the event loop.
    // exec therefore returns and the settings window becomes active again, as it would after a
    // real sub-window. The counter shows the stub ran.
    actions.assignHotkeys = [&opened](QWidget* parent) {
        QDialog hotkeys(parent);
        QTimer::singleShot(0, &hotkeys, &QDialog::accept);
        hotkeys.exec();
        ++opened;
    };
    auto window = open(actions);
    QWidget& w = *window;
    // These boxes and buttons are refilled from Settings when the window comes back, so their
    // edits are expected to be lost.
    type(w, QStringLiteral("ebCustomlabel2"), QStringLiteral("Edited"));
    type(w, QStringLiteral("ebCaption3"), QStringLiteral("Edited"));
    type(w, QStringLiteral("ebOwnerName"), QStringLiteral("Edited"));
    type(w, QStringLiteral("ebLineFeedBetweenTickets"), QStringLiteral("9"));
    choose(w, QStringLiteral("rbLbs"));
    choose(w, QStringLiteral("rbScannerCom4"));
    // Shown only when the window is made: these survive.
    type(w, QStringLiteral("ebCustomerNAme"), QStringLiteral("Edited shop"));
    type(w, QStringLiteral("ebFontSize"), QStringLiteral("14"));
    typeLines(w, QStringLiteral("meHeader"), {QStringLiteral("Edited header")});
    type(w, QStringLiteral("ebPrinterHorizontalScale"), QStringLiteral("2.5"));
    type(w, QStringLiteral("ebDriverCodeLength"), QStringLiteral("7"));

    // The button is clicked through choose, and the stub runs inside that click before the checks
    // below.
    choose(w, QStringLiteral("btAssignHotkeys"));
    EXPECT_EQ(opened, 1);

    // The refilled controls now show the stored values set at the top of the test.
    EXPECT_EQ(BoxText(w, QStringLiteral("ebCustomlabel2")), QStringLiteral("Stored label"));
    EXPECT_EQ(BoxText(w, QStringLiteral("ebCaption3")), QStringLiteral("Stored caption"));
    EXPECT_EQ(BoxText(w, QStringLiteral("ebOwnerName")), QStringLiteral("Stored owner"));
    EXPECT_EQ(BoxText(w, QStringLiteral("ebLineFeedBetweenTickets")), QStringLiteral("4"));
    EXPECT_TRUE(checked(w, QStringLiteral("rbKg")));
    EXPECT_TRUE(checked(w, QStringLiteral("rbScannerCom2")));
    // The controls filled only when the window was made still hold what was typed.
    EXPECT_EQ(BoxText(w, QStringLiteral("ebCustomerNAme")), QStringLiteral("Edited shop"));
    EXPECT_EQ(BoxText(w, QStringLiteral("ebFontSize")), QStringLiteral("14"));
    // Only the first line of the memo is compared.
    EXPECT_EQ(memoText(w, QStringLiteral("meHeader")).section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("Edited header"));
    EXPECT_EQ(BoxText(w, QStringLiteral("ebPrinterHorizontalScale")), QStringLiteral("2.5"));
    EXPECT_EQ(BoxText(w, QStringLiteral("ebDriverCodeLength")), QStringLiteral("7"));
}

TEST_F(SettingsWindow, ButtonsWithoutTheirFunctionSaySoAndChangeNothing)
{
    // No callbacks are given, so each of these four buttons should report that its function is
    // missing.
    const std::pair<const char*, const char*> buttons[] = {
        {"btAssignHotkeys", "\"Assign Hotkeys\" is not installed in this program."},
        {"btRestoreFromBackups", "\"Restore From Backups\" is not installed in this program."},
        {"btScaleTest", "\"Scale Test\" is not installed in this program."},
        {"btSQLDatabaseSettings", "\"SQL Database Settings\" is not installed in this program."}};
    auto window = open();
    type(*window, QStringLiteral("ebCustomLabel1"), QStringLiteral("Kept"));
    for (const auto& [button, message] : buttons) {
        choose(*window, QLatin1String(button));
        // value(size - 1) gives the last recorded text, or an empty string when nothing was
        // recorded.
        EXPECT_EQ(m_presenter->texts().value(m_presenter->texts().size() - 1),
                  QLatin1String(message));
    }
    // Exactly one message per button and nothing else.
    EXPECT_EQ(m_presenter->texts().size(), 4);
    // The earlier edit survives all four button presses.
    EXPECT_EQ(BoxText(*window, QStringLiteral("ebCustomLabel1")), QStringLiteral("Kept"));
}

TEST_F(SettingsWindow, UpdateProgramAddsTheGoodsColumnOnceAndShowsNothing)
{
    // The Goods column is dropped so that Update Program has something to add.
    db().execute(QStringLiteral("ALTER TABLE \"Trucks\" DROP COLUMN \"Goods\""));
    ASSERT_FALSE(ExistingColumns(db(), QStringLiteral("Trucks")).contains(QStringLiteral("Goods")));
    auto window = open();
    Click(*window, QStringLiteral("btUpdateProgram"));
    const QStringList after = ExistingColumns(db(), QStringLiteral("Trucks"));
    EXPECT_EQ(after.count(QStringLiteral("Goods")), 1);
    // A second press finds the column already present and leaves the column list exactly as the
    // first press left it.
    Click(*window, QStringLiteral("btUpdateProgram"));
    EXPECT_EQ(ExistingColumns(db(), QStringLiteral("Trucks")), after);
    // Neither press recorded a message.
    EXPECT_TRUE(m_presenter->records().empty());
    // The refused statement left the connection usable.
    seed(QStringLiteral("Trucks"), {QStringLiteral("REGO"), QStringLiteral("Goods")},
         {QStringLiteral("ABC 123"), QStringLiteral("Soil")});
    EXPECT_EQ(stored(QStringLiteral("Trucks"), {QStringLiteral("Goods")}), QStringList{"Soil"});
}

TEST_F(SettingsWindow, ListsOfferEachChoiceOnceAndKeepStoredValuesTheyLack)
{
    // The products are seeded out of order. The list must show them sorted, after an empty first
    // entry.
    for (const char* product : {"Green Waste", "Clean Fill"}) {
        seed(QStringLiteral("Products"), {QStringLiteral("NAME")}, {QLatin1String(product)});
    }
    Settings.VesselProduct[1] = QStringLiteral("Green Waste");
    // "Old Product" is not in Products, yet the combo box must still show it and save it
    // unchanged.
    Settings.VesselProduct[2] = QStringLiteral("Old Product");
    Settings.ScaleMakeModel2 = QStringLiteral("Retired Indicator");
    Settings.CurrentPrinterName = QStringLiteral("Office Laser");
    SettingsWindowActions actions;
    // A do-nothing restore callback lets the click return, after which the window is activated
    // again and refills. The checks below therefore run after a refill.
    actions.restoreFromBackups = [](QWidget*) {};
    auto window = open(actions);
    choose(*window, QStringLiteral("btRestoreFromBackups")); // the window is activated again

    EXPECT_EQ(ComboItems(*window, QStringLiteral("cbVessel1Product")),
              (QStringList{"", "Clean Fill", "Green Waste"}));
    EXPECT_EQ(BoxText(*window, QStringLiteral("cbVessel1Product")), QStringLiteral("Green Waste"));
    EXPECT_EQ(BoxText(*window, QStringLiteral("cbVessel2Product")), QStringLiteral("Old Product"));
    EXPECT_EQ(BoxText(*window, QStringLiteral("cbVessel3Product")), QString());
    QStringList models = ScaleModelList();
    models.prepend(QString());
    // The scale model list is the full model list after an empty entry. A stored model missing
    // from it, "Retired Indicator", is still shown.
    EXPECT_EQ(ComboItems(*window, QStringLiteral("cbScaleTypes1")), models);
    EXPECT_EQ(BoxText(*window, QStringLiteral("cbScaleTypes2")),
              QStringLiteral("Retired Indicator"));
    // Drawer ports come in this fixed order, with LPT1 between COM4 and COM5 and NO DRAWER last.
    EXPECT_EQ(ComboItems(*window, QStringLiteral("cbDrawerPort")),
              (QStringList{"COM1", "COM2", "COM3", "COM4", "LPT1", "COM5", "COM6", "COM7", "COM8",
                           "NO DRAWER"}));
    EXPECT_EQ(BoxText(*window, QStringLiteral("cbPrinters")), QStringLiteral("Office Laser"));

    // Saving without touching them keeps every one.
    Click(*window, QStringLiteral("btDone"));
    EXPECT_EQ(Settings.VesselProduct[2], QStringLiteral("Old Product"));
    EXPECT_EQ(Settings.VesselProduct[3], QString());
    EXPECT_EQ(Settings.ScaleMakeModel2, QStringLiteral("Retired Indicator"));
    EXPECT_EQ(Settings.CurrentPrinterName, QStringLiteral("Office Laser"));
}

TEST_F(SettingsWindow, ItemsTabListsTheItemsByName)
{
    // Seeded in an unsorted order: the grid must list them by name.
    for (const char* item : {"Pie", "Coffee", "Tea"}) {
        seed(QStringLiteral("Items"), {QStringLiteral("Name")}, {QLatin1String(item)});
    }
    auto window = open();
    auto* grid = window->findChild<QTableView*>(QStringLiteral("dbgHotkeys"));
    ASSERT_NE(grid, nullptr);
    QAbstractItemModel* model = grid->model();
    ASSERT_EQ(model->rowCount(), 3);
    int nameColumn = -1;
    // The Name column is found by its header text, not by position.
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String("Name")) {
            nameColumn = c;
        }
    }
    ASSERT_GE(nameColumn, 0);
    QStringList names;
    for (int row = 0; row < 3; ++row) {
        names << model->index(row, nameColumn).data().toString();
    }
    EXPECT_EQ(names, (QStringList{"Coffee", "Pie", "Tea"}));
}

TEST_F(SettingsWindow, EveryTabCaptionAndScreenshot)
{
    seed(QStringLiteral("Items"), {QStringLiteral("Name")}, {QStringLiteral("Coffee")});
    Settings.OwnerName = QStringLiteral("Kelvamoran Weighbridge");
    Settings.ScalePort1 = QStringLiteral("1");
    Settings.ScaleBaudRate1 = QStringLiteral("9600");
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Settings"));
    QTabWidget& pages = tabs(*window);
    QStringList captions;
    for (int i = 0; i < pages.count(); ++i) {
        captions << pages.tabText(i);
        pages.setCurrentIndex(i);
        QApplication::processEvents();
        // Each screenshot is named by its tab number and its caption without spaces.
        saveScreenshot(*window, QStringLiteral("settings_tab_%1_%2")
                                    .arg(i + 1)
                                    .arg(pages.tabText(i).remove(QLatin1Char(' '))));
    }
    // The captions are checked exactly as shown, "Hokeys" included.
    EXPECT_EQ(captions, (QStringList{"General", "Scales", "Visualization", "Owner Details", "Items",
                                     "Hokeys", "Receipt", "Driver Station"}));
    // Default values on show: the ticket layout, pricing, currency and unit buttons.
    for (const char* on : {"rb1TicketPerPage", "rbNoPricing", "rbCurrencyDollars", "rbKg",
                           "rbScale1Com1", "rbScale1Baud9600", "ckPrintTaxInvoiceOnReceipt"}) {
        EXPECT_TRUE(checked(*window, QLatin1String(on))) << on;
    }
    // The scanner port does not default to None.
    EXPECT_FALSE(checked(*window, QStringLiteral("rbScannerNone")));
}

TEST_F(SettingsWindow, TheMainMenuOpensItAndItsDoneSaves)
{
    // The main window's own database is opened with the fixture server's parameters, so the
    // settings window it creates reaches the same data.
    TfmMain mainWindow;
    mainWindow.database().open(server().parameters(databaseName()));
    QAction* entry = mainWindow.action(QStringLiteral("Settings1"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    bool seen = false;
    // The callback runs while the TfmSettings dialog is modal, that is, inside entry->trigger().
    // It edits the weighbridge number and presses Done from within.
    const auto settingsWindow = kvtest::WhenModal<TfmSettings>([&](TfmSettings& window) {
        seen = true;
        type(window, QStringLiteral("ebWeighbridgeNo"), QStringLiteral("WB-7"));
        Click(window, QStringLiteral("btDone"));
    });
    entry->trigger();
    EXPECT_TRUE(seen);
    // Done saved to both the running Settings and the settings file.
    EXPECT_EQ(Settings.WeighbridgeNo, QStringLiteral("WB-7"));
    EXPECT_EQ(m_settings.read(SettingsKey, QStringLiteral("WeighbridgeNo")),
              QStringLiteral("WB-7"));
}

TEST_F(SettingsWindow, ChangePasswordKeepsEveryAttemptInThePasswordLog)
{
    // A hash of the current supervisor password is stored before the window opens. The first
    // attempt must match against it and fail.
    m_settings.store(SettingsKey, {{QStringLiteral("SupervisorPassword"),
                                    HashPassword(QStringLiteral("Gate42"))}});
    std::vector<int> waits;
    // The pause after a refused password is replaced by a recorder. The test runs without waiting
    // and can check that exactly one 500 ms wait was asked for.
    RefusalDelay::setWait([&waits](int ms) { waits.push_back(ms); });
    auto window = open();
    // A wrong current password, then the right one with a new password.
    const auto passwordWindow = kvtest::WhenModal<TfmPassword>([&](TfmPassword& shown) {
        TfmPassword* const password = &shown;
        // Fills the current, new and re-entered password boxes, then presses the confirm button.
        const auto attempt = [password](const char* current, const char* next) {
            SetBoxText(*password, QStringLiteral("mePassword"), QLatin1String(current));
            SetBoxText(*password, QStringLiteral("meNewPassword"), QLatin1String(next));
            SetBoxText(*password, QStringLiteral("meReenterNewPassword"), QLatin1String(next));
            Click(*password, QStringLiteral("xpButton50"));
        };
        attempt("guess", "Bin7");
        attempt("Gate42", "Bin7");
    });
    Click(*window, QStringLiteral("btChangePassword"));
    // The recorder is cleared before waits goes out of scope, so no later refusal reaches it.
    RefusalDelay::setWait({});

    // Only the wrong guess produced a message.
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("message")), QStringList{"Invalid Password"});
    EXPECT_EQ(waits, std::vector<int>{500});
    EXPECT_TRUE(PasswordMatches(
        m_settings.read(SettingsKey, QStringLiteral("SupervisorPassword")).value_or(QString()),
        QStringLiteral("Bin7")));
    // Both attempts are logged, the failed one first. The PASSWORD column reads <null> in both
    // rows, so no password text reaches the log.
    EXPECT_EQ(stored(QStringLiteral("PasswordLog"),
                     {QStringLiteral("NOTES"), QStringLiteral("TYPE"), QStringLiteral("PASSWORD")}),
              (QStringList{"INVALID ATTEMPT TO SET|Supervisor|<null>",
                           "SET SUCESSFUL|Supervisor|<null>"}));
}

} // namespace
