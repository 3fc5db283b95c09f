// The counter-sales windows on the 1280 x 1024 screen of a counter
// workstation: every window and every button within the screen, every
// caption with room for its text.
#include "config/settings.h"
#include "sales/assign_hotkeys_window.h"
#include "sales/checkout_window.h"
#include "sales/hotkey_select_window.h"
#include "sales/sale_lines.h"
#include "sales_fixture.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <memory>

using namespace kvtest;

namespace {

// The fixture fills the windows with realistic content before they are measured: twenty hotkey
// captions, two priced items on keys and a two-line sale.
class SalesScreen : public SalesFixture
{
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        const QStringList captions = {"Garden", "Building", "Landscape", "Timber",   "Metals",
                                      "Bags",   "Tip fees", "Recycling", "Hardware", "Ice & Fuel"};
        // Ten captions cover hotkeys 1 to 20 by wrapping: i = 11 gives (11 - 1) % 10 = 0, "Garden"
        // again.
        for (int i = 1; i <= 20; ++i) {
            kv::Settings.HotkeyCaption[i] = captions[(i - 1) % captions.size()];
        }
        seedItem(QStringLiteral("Green Waste Bag Large"),
                 {{QStringLiteral("Standard"), QStringLiteral("4.40")}});
        seedItem(QStringLiteral("Compost"), {{QStringLiteral("Trailer"), QStringLiteral("11")}});
        seedKey(1, 1, QStringLiteral("Green Waste Bag Large"), QStringLiteral("8388608"));
        seedKey(2, 1, QStringLiteral("Compost"), QStringLiteral("65535"));
        seedKey(27, 1, QStringLiteral("Compost"), QStringLiteral("32768"));
        // The two sale lines total 15.40, so the checkout window has real figures to lay out.
        m_sale.add(QStringLiteral("Green Waste Bag Large"), QStringLiteral("Standard"),
                   kv::Decimal::fromCents(440));
        m_sale.add(QStringLiteral("Compost"), QStringLiteral("Trailer"),
                   kv::Decimal::fromCents(1100));
    }
};

TEST_F(SalesScreen, EveryWindowFitsTheScreenWithRoomForItsCaptions)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // On any other screen size the test fails here; it does not adapt.
    ASSERT_EQ(screen->geometry().size(), QSize(1280, 1024));
    // The available geometry leaves out the space the desktop reserves, such as panels, so each
    // window's frame must fit inside that.
    const QRect available = screen->availableGeometry();

    struct Case
    {
        const char* screenshot;
        // Each case builds a fresh window, which the unique_ptr destroys at the end of its loop
        // pass.
        std::function<std::unique_ptr<QDialog>()> open;
    };
    const Case cases[] = {{"sales_hotkey_window_1280x1024",
                           [&] { return std::make_unique<kv::TfmHotkeySelect>(db(), m_sale); }},
                          {"sales_assign_hotkeys_1280x1024",
                           [&] { return std::make_unique<kv::TfmAssignHotkeys>(db()); }},
                          {"sales_checkout_1280x1024",
                           [&] { return std::make_unique<kv::TfmCheckout>(db(), m_sale); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenshot);
        const std::unique_ptr<QDialog> window = c.open();
        window->show();
        // The test waits until the window is exposed so that its frame geometry reflects its real
        // placement on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_TRUE(available.contains(window->frameGeometry()))
            << window->frameGeometry().width() << "x" << window->frameGeometry().height();
        const QRect inside = window->rect();
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            // Hidden buttons take no room on screen, so their position is not checked.
            if (!button->isVisible()) {
                continue;
            }
            // mapTo gives each button's position in window coordinates, even for buttons inside
            // nested containers, so it can be compared with the window's own rectangle.
            const QRect placed(button->mapTo(window.get(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(inside.contains(placed)) << button->objectName().toStdString();
            // Only push buttons are held to their size hint: one narrower than its hint has no
            // room for its caption.
            if (qobject_cast<QPushButton*>(button) != nullptr) {
                EXPECT_GE(button->width(), button->sizeHint().width())
                    << button->objectName().toStdString() << " " << button->text().toStdString();
            }
        }
        // The screenshot is still saved when an EXPECT above has failed, since those checks do not
        // end the test.
        saveScreenshot(*window, QLatin1String(c.screenshot));
    }
}

} // namespace
