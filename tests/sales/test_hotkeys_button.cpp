// From the main window's "Hotkeys" button through a sale to the closed windows.
#include "app/main_window.h"
#include "db/database.h"
#include "sales/hotkey_grid.h"
#include "sales/sale_lines.h"
#include "sales_fixture.h"
#include "ui/panel_button.h"

#include <QPushButton>
#include <QTest>

using namespace kvtest;

namespace {

// HotkeysButton adds nothing to SalesFixture; it only gives these tests their own suite name.
class HotkeysButton : public SalesFixture
{
};

// Each OnNextModal handler is queued before the tap that opens its window. A tap on a modal window
// does not return until that window closes, so the handlers nest in the order the windows appear.
TEST_F(HotkeysButton, StartsAnEmptySaleAndEndsWithTheCheckout)
{
    seedItem(QStringLiteral("Compost"), {{QStringLiteral("Bag"), QStringLiteral("5.50")}});
    seedKey(1, 1, QStringLiteral("Compost"), QStringLiteral("65280"));
    // This line is left over in the sale before the button is pressed. The check inside the first
    // hotkey window expects zero used lines, so the button must empty the sale before that window
    // shows.
    kv::SaleLines.add(QStringLiteral("Left over"), QString(), kv::Decimal::fromCents(100));

    kv::TfmMain main;
    main.database().open(server().parameters(databaseName()));
    main.show();
    ASSERT_TRUE(main.hotkeysButton()->isEnabled());

    bool checkoutSeen = false;
    OnNextModal(QStringLiteral("fmHotkeySelect"), [&](QWidget& hotkeys) {
        EXPECT_EQ(kv::SaleLines.usedCount(), 0);
        OnNextModal(QStringLiteral("fmSelectprice"), [&](QWidget& prices) {
            OnNextModal(QStringLiteral("fmHotkeySelect"), [&](QWidget& again) {
                OnNextModal(QStringLiteral("fmCheckout"), [&](QWidget& checkout) {
                    checkoutSeen = true;
                    // Only the 5.50 Compost bag is in the sale; the dollar left over from before
                    // is gone, so the total is not 6.50.
                    EXPECT_EQ(BoxText(checkout, QStringLiteral("ebTotal")), QStringLiteral("5.50"));
                    Tap(Control(checkout, QStringLiteral("xpButton6")));
                });
                Tap(Control(again, QStringLiteral("xpButton2")));
            });
            Tap(Control(prices, QStringLiteral("btPrice1")));
        });
        Tap(*hotkeys.findChild<kv::TPanelButton*>(QStringLiteral("Key1")));
    });
    // The whole chain of windows runs inside this one tap and has finished by the time the tap
    // returns.
    Tap(*main.hotkeysButton());
    EXPECT_TRUE(checkoutSeen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // After checkout the sale still holds exactly the one line chosen through Key1.
    EXPECT_EQ(kv::SaleLines.usedCount(), 1);
}

} // namespace
