// The main window's menu opens the three register windows modally on its own
// database connection.

#include "app/main_window.h"
#include "core/shared_state.h"
#include "db/database.h"
#include "register_fixture.h"
#include "support/modal_watch.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>

using namespace kv;
using namespace kvtest;

namespace {

using RegisterMenu = RegisterFixture;

// Each entry is triggered with TruckWindowCaller set to 7. WhenModal runs its callback while the
// dialog is modal, recording the title and the caller value at that moment, then clicks Close so
// trigger() returns. Trucks shows 1 while open; Clients and Products leave 7.
TEST_F(RegisterMenu, EntriesOpenTheirWindowsModally)
{
    TfmMain main;
    // The main window opens its own connection on the fixture's test database.
    main.database().open(server().parameters(databaseName()));
    struct Entry
    {
        const char* action;
        const char* caption;
        int caller; // TruckWindowCaller while the window is open
    };
    const Entry entries[] = {{"Trucks1", "Trucks", 1},
                             {"Customers1", "Clients", 7},
                             {"ProductEntryandEditing1", "Products", 7}};
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.action);
        // The value is reset before each entry, so what the callback reads comes from the window
        // just opened.
        TruckWindowCaller = 7;
        QAction* action = main.action(QLatin1String(entry.action));
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        QString seen;
        int caller = 0;
        const auto registerWindow = WhenModal<QDialog>([&](QDialog& modal) {
            seen = modal.windowTitle();
            caller = TruckWindowCaller;
            // The dialog must be parented to the main window.
            EXPECT_EQ(modal.parentWidget(), &main);
            Click(modal, QStringLiteral("xpButton3"));
        });
        action->trigger();
        EXPECT_EQ(seen, QLatin1String(entry.caption));
        EXPECT_EQ(caller, entry.caller);
        // The window is freed when it closes.
        EXPECT_TRUE(main.findChildren<QDialog*>().isEmpty());
    }
    // The shared global is restored, so later tests start from 0.
    TruckWindowCaller = 0;
}

} // namespace
