// Settings that change what the ticket window does: the driver printer, tonnes,
// creating an unknown vehicle, no pricing and driver codes of no length. Each
// case opens the real window on a real database with the scale simulator.
#include "config/settings.h"
#include "core/shared_state.h"
#include "registers/trucks_window.h"
#include "support/modal_watch.h"
#include "support/recording_devices.h"
#include "support/scripted_platform.h"
#include "tickets/ticket_window.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace kv;
using namespace kvtest;

namespace {

// Each case opens its own window against the registers seeded here and a scale started at 32000,
// and the loop at the end of the test puts both back between cases.
class TicketWindowSettings : public TicketWindowFixture
{
protected:
    void SetUp() override
    {
        TicketWindowFixture::SetUp();
        seedRegisters();
        // 32000 is the weight that openWindow waits for and that the loop restores after every
        // case.
        startScale(QStringLiteral("32000"));
    }

    // The window with its live weight refreshed more often than once a second.
    std::unique_ptr<TfmTicket> openWindow()
    {
        auto window = std::make_unique<TfmTicket>(db());
        // Cutting Timer1 to 50 ms lets the weight boxes follow a new scale weight quickly, so the
        // waits below settle fast.
        window->findChild<QTimer*>(QStringLiteral("Timer1"))->setInterval(50);
        showAndActivate(*window);
        // Each case starts with the scale at 32000 ("32000.00" in tonnes).
        EXPECT_TRUE(waitUntil([&] { return text(*window, "ebGross").startsWith("32000"); }))
            << "gross box shows " << text(*window, "ebGross").toStdString();
        return window;
    }

    // Sets the scale and waits until the window's box shows text.
    void scaleSends(TfmTicket& window, const QString& weight, const char* boxName,
                    const QString& shown)
    {
        m_simulator->setWeight(weight);
        // The box text must match exactly, so in tonnes the expected text carries the format's
        // decimals: a sent "12.5" is shown in the gross box as "12.50".
        EXPECT_TRUE(waitUntil([&] { return text(window, boxName) == shown; }))
            << boxName << " shows " << text(window, boxName).toStdString() << ", not "
            << shown.toStdString();
    }

    // The messages and questions since the first of number "from".
    QStringList textsSince(qsizetype from) const { return m_presenter->texts().mid(from); }

    // Whether each price box and its label is shown.
    static std::vector<bool> priceControlsShown(TfmTicket& window)
    {
        // Results come back in the order of the name list: the per-tonne box, the to-pay box, then
        // their two labels.
        std::vector<bool> shown;
        for (const char* name :
             {"ebpricePerTonne", "ebPriceToPay", "laPricePerTonne", "laPriceToPay"}) {
            shown.push_back(Control(window, QLatin1String(name)).isVisible());
        }
        return shown;
    }
};

// A case pairs changes to a fresh copy of the starting settings with checks run on a window opened
// after those changes.
struct Case
{
    const char* name;
    std::function<void(SettingsRecord&)> settings;
    // Works the open window and checks what it did.
    std::function<void(TfmTicket&)> run;
};

TEST_F(TicketWindowSettings, EachSettingChangesTheWindowAsItSays)
{
    // The cases run in order, on one database and one scale, and the loop resets the shared state
    // between them.
    const Case cases[] = {
        {"a driver code prints its docket on the driver printer",
         [](SettingsRecord& s) {
             // With a code length of 3, the three-character "D07" is read as a driver code, and
             // its docket goes to DriverPrinterName, not CurrentPrinterName.
             s.DriverCodeLength = 3;
             s.CurrentPrinterName = QStringLiteral("Office");
             s.DriverPrinterName = QStringLiteral("Driver");
         },
         [&](TfmTicket& window) {
             // In this list "Driver" is at index 1, which is what printerIndex is checked against
             // below.
             kvtest::TestPlatform().printers = {QStringLiteral("Office"), QStringLiteral("Driver")};
             // Created before the lookup so that the docket's print job is recorded.
             RecordingDevices devices;
             // No ticket mode is expected, because the driver code stores and prints in the one
             // step.
             lookUp(window, QStringLiteral("D07"), QString());
             ASSERT_EQ(devices.printJobs.size(), 1u)
                 << m_presenter->texts().join('\n').toStdString();
             const PrintLog& job = devices.lastPrintJob();
             EXPECT_EQ(job.jobKind, QStringLiteral("Ticket"));
             EXPECT_EQ(job.printerIndex, 1); // "Driver", not the office printer
             EXPECT_TRUE(job.ended);
             QStringList drawn;
             for (const DrawnText& line : job.texts) {
                 drawn << line.text;
             }
             EXPECT_TRUE(drawn.join('\n').contains(QStringLiteral("Drivers Signature")))
                 << drawn.join('\n').toStdString();
             // The stored row has the code as REGO, contents only, and the driver taken from the
             // D07 record.
             EXPECT_EQ(ticketColumns({"REGO", "TYPE", "DRIVER"}),
                       QStringList{"D07|CONTENTS ONLY|Di Doe"});
         }},
        {"tonnes: the gross box shows two decimals, the tare box the scale's own text",
         [](SettingsRecord& s) {
             s.Units = QStringLiteral("Tonnes");
             // Pricing is cleared as well, so this case checks weights only.
             s.PricingMode.clear();
         },
         [&](TfmTicket& window) {
             scaleSends(window, QStringLiteral("12.5"), "ebGross", QStringLiteral("12.50"));
             // The second weighing of a truck that came in heavier: the scale
             // now weighs the empty truck, which goes to the tare box.
             seedTicket(QStringLiteral("000050"), QStringLiteral("ABC123"), QStringLiteral("I"),
                        QStringLiteral("30"));
             // Ticket 000050 is stored open with a first weight of 30, so the lookup finds it for
             // completion.
             lookUp(window, QStringLiteral("ABC123"), QStringLiteral("Complete Ticket: 000050"));
             // Unlike the gross box, the tare box keeps the scale's own text "9.5" without
             // reformatting it.
             scaleSends(window, QStringLiteral("9.5"), "ebTare", QStringLiteral("9.5"));
             // The first weight as stored, in the units' format.
             EXPECT_EQ(text(window, "ebGross"), QStringLiteral("30.00"));
         }},
        {"a new vehicle whose trucks window is closed empties the registration",
         [](SettingsRecord& s) { s.DontPrompttoCreateNewVehicle = false; },
         [&](TfmTicket& window) {
             // The presenter's texts are counted first so that only the questions asked in this
             // case are compared.
             const qsizetype asked = m_presenter->texts().size();
             m_presenter->queueAnswer(true); // NOT FOUND - Create New Vehicle?
             // The callback runs when the trucks window opens modally: it checks that the typed
             // registration was carried over, then closes the window with xpButton3.
             const auto trucks = WhenModal<TfmTrucks>([](TfmTrucks& shown) {
                 EXPECT_EQ(shown.objectName(), QStringLiteral("fmTrucks"));
                 EXPECT_EQ(BoxText(shown, QStringLiteral("cbRego")), QStringLiteral("NEW999"));
                 ClickButton(shown, QStringLiteral("xpButton3"));
             });
             lookUp(window, QStringLiteral("NEW999"), QString());
             EXPECT_TRUE(trucks->answered());
             EXPECT_EQ(textsSince(asked), QStringList{"NEW999 NOT FOUND - Create New Vehicle?"});
             EXPECT_EQ(text(window, "cbTruckRego"), QString());
             EXPECT_FALSE(ComboItems(window, QStringLiteral("cbTruckRego")).contains("NEW999"));
             // Only the three seeded trucks remain, so NEW999 was not stored.
             EXPECT_EQ(stored(QStringLiteral("Trucks"), {"REGO"}),
                       (QStringList{"ABC123", "ABC12", "D07"}));
         }},
        {"a new vehicle saved in the trucks window is listed and looked up",
         [](SettingsRecord& s) { s.DontPrompttoCreateNewVehicle = false; },
         [&](TfmTicket& window) {
             const qsizetype asked = m_presenter->texts().size();
             // Queued answers are used in order: yes to creating the vehicle, then no to the cycle
             // weigh.
             m_presenter->queueAnswer(true);  // NOT FOUND - Create New Vehicle?
             m_presenter->queueAnswer(false); // CYCLE WEIGH?
             const auto trucks = WhenModal<TfmTrucks>([](TfmTrucks& shown) {
                 // The tare and client typed here must come back into the ticket window, as
                 // checked below.
                 TypeInto(Control(shown, QStringLiteral("ebTAre")), QStringLiteral("11000"));
                 SetBoxText(shown, QStringLiteral("cbClientNAme"), QStringLiteral("Acme Waste"));
                 ClickButton(shown, QStringLiteral("xpButton1"));
             });
             lookUp(window, QStringLiteral("NEW999"), QStringLiteral("New Ticket"));
             EXPECT_TRUE(trucks->answered());
             EXPECT_EQ(textsSince(asked), (QStringList{"NEW999 NOT FOUND - Create New Vehicle?",
                                                       "NEW999 - CYCLE WEIGH THIS VEHICLE?"}));
             EXPECT_TRUE(ComboItems(window, QStringLiteral("cbTruckRego")).contains("NEW999"));
             EXPECT_EQ(text(window, "cbTruckRego"), QStringLiteral("NEW999"));
             EXPECT_EQ(text(window, "cbClientName"), QStringLiteral("Acme Waste"));
             EXPECT_EQ(text(window, "ebTare"), QStringLiteral("11000"));
             EXPECT_EQ(window.TicketMode(), QStringLiteral("New Ticket"));
         }},
        {"no pricing hides the price boxes", [](SettingsRecord& s) { s.PricingMode.clear(); },
         [&](TfmTicket& window) {
             // Order as in priceControlsShown: the two boxes, then their two labels.
             EXPECT_EQ(priceControlsShown(window), (std::vector<bool>{false, false, false, false}));
         }},
        {"pricing per tonne shows the price boxes",
         [](SettingsRecord& s) { s.PricingMode = QStringLiteral("PricePerTonne"); },
         [&](TfmTicket& window) {
             EXPECT_EQ(priceControlsShown(window), (std::vector<bool>{true, true, true, true}));
         }},
        {"driver codes of no length: Enter on an empty registration does nothing",
         [](SettingsRecord& s) { s.DriverCodeLength = 0; },
         [&](TfmTicket& window) {
             // Any modal dialog would be rejected and marked answered, so expecting it unanswered
             // shows that Enter opened no window.
             const auto anyWindow = WhenModal<QDialog>([](QDialog& shown) { shown.reject(); });
             const QStringList before = pdfFiles();
             const qsizetype asked = m_presenter->texts().size();
             // Kept so the test can check that the ticket number did not advance.
             const QString number = text(window, "ebTicketNo");
             lookUp(window, QString(), QString());
             EXPECT_FALSE(anyWindow->answered());
             EXPECT_EQ(textsSince(asked), QStringList());
             EXPECT_EQ(pdfFiles(), before);
             EXPECT_EQ(ticketColumns({"REGO"}), QStringList());
             EXPECT_EQ(text(window, "cbTruckRego"), QString());
             EXPECT_EQ(text(window, "ebTicketNo"), number);
         }},
    };

    // Settings is global and shared with the window, so each case starts from this snapshot
    // instead of the previous case's changes.
    const SettingsRecord start = Settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings = start;
        c.settings(Settings);
        // WeightFormat has to follow the case's Units before the window opens, otherwise the
        // tonnes case would not get its two-decimal display.
        WeightFormat = WeightFormatFor(Settings.Units);
        // Emptying Tickets means ticketColumns sees only this case's rows, such as the single D07
        // row.
        db().execute(QStringLiteral("DELETE FROM \"Tickets\""));
        {
            // The window lives in its own scope, so it is destroyed before the cleanup below.
            const std::unique_ptr<TfmTicket> window = openWindow();
            c.run(*window);
        }
        // Clears the WhenModal watches so that none of them fires in the next case.
        m_watches.clear();
        // Removes the truck that the saving case adds; the closing case expects exactly the three
        // seeded trucks.
        db().execute(QStringLiteral("DELETE FROM \"Trucks\" WHERE \"REGO\" = ?"),
                     {QStringLiteral("NEW999")});
        m_simulator->setWeight(QStringLiteral("32000"));
        // Waiting until LatestWeight reads 32000 means the next openWindow does not start from a
        // leftover weight such as "9.5".
        ASSERT_TRUE(waitUntil([] { return LatestWeight() == QLatin1String("32000"); }));
    }
}

} // namespace
