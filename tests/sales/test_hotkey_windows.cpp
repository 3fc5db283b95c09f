// The key-assignment window, the item picker, the hotkey sales window and the
// price choice, worked with the mouse against a real database.
#include "config/settings.h"
#include "sales/assign_hotkeys_window.h"
#include "sales/hotkey_colors.h"
#include "sales/hotkey_grid.h"
#include "sales/hotkey_select_window.h"
#include "sales/sale_lines.h"
#include "sales_fixture.h"
#include "support/screenshots.h"
#include "ui/panel_button.h"
#include "ui/screen_scale.h"

#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace kvtest;

namespace {

QString keyRow(int key)
{
    return QStringLiteral("%1").arg(key, 2, 10, QLatin1Char('0'));
}

// Picks name in the item picker by clicking its line, then OK.
void PickItem(QWidget& picker, const QString& name)
{
    // The item list is looked up by its object name; ASSERT_NE only ends this helper, so the
    // calling test goes on after a failed lookup while the test is already marked failed.
    auto* list = picker.findChild<QListWidget*>(QStringLiteral("lbItems"));
    ASSERT_NE(list, nullptr);
    // The exact-match search must find the name once only. A missing name or two items with the
    // same name fails here, not as a wrong pick later.
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    // The click goes to the viewport at the centre of the item's rectangle because the list draws
    // its items on the viewport, so a click on the list widget itself would select nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.first()).center());
    // OK is tapped after the selection is made, so the picker returns with the clicked item
    // chosen.
    Tap(Control(picker, QStringLiteral("btOK")));
}

// Each test starts from the sales fixture's database and sale, with twenty named categories and
// three seeded items whose price slots cover a blank slot and a price that is not a number.
class HotkeyWindows : public SalesFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that the database exists before items are seeded into it.
        SalesFixture::SetUp();
        // Captions are set for indices 1 to 20, one per category, so a button caption like "Cat
        // 12" shows which category a button stands for.
        for (int i = 1; i <= 20; ++i) {
            kv::Settings.HotkeyCaption[i] = QStringLiteral("Cat %1").arg(i);
        }
        // Compost's second price slot is left blank, so its price window shows an empty second
        // button between "Small bag" and "Trailer".
        seedItem(QStringLiteral("Compost"), {{QStringLiteral("Small bag"), QStringLiteral("5.50")},
                                             {QString(), QString()},
                                             {QStringLiteral("Trailer"), QStringLiteral("12.5")}});
        seedItem(QStringLiteral("Mulch"), {{QStringLiteral("Bag"), QStringLiteral("11")}});
        // Tip fee's only price is "abc", which is not a number; the tests use it only as a name on
        // a key.
        seedItem(QStringLiteral("Tip fee"), {{QStringLiteral("Car"), QStringLiteral("abc")}});
    }

    // Reads one column of the Hotkeys table over all rows and returns row key - 1, so key 1 is the
    // first row; this depends on stored returning the rows in key order.
    QString cell(int key, const QString& column)
    {
        return stored(QStringLiteral("Hotkeys"), {column}).at(key - 1);
    }
};

TEST_F(HotkeyWindows, AssigningAKeyStoresTheItemAndTheChosenColour)
{
    kv::TfmAssignHotkeys window(db());
    window.show();
    // A fresh window starts on category 1, and its title carries that category's caption.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("HOTKEYS - Cat 1"));
    EXPECT_EQ(Control(window, QStringLiteral("bt3")).property("text").toString(),
              QStringLiteral("Cat 3"));

    struct Case
    {
        int key;
        QString item;
        std::optional<QColor> color; // nothing: the colour choice is given up
        QString storedColor;
    };
    // Colours are stored as numbers with red in the low byte: red (255,0,0) gives 255, and blue
    // (0,0,255) gives 255 × 65536 = 16711680.
    const Case cases[] = {
        {5, QStringLiteral("Compost"), QColor(255, 0, 0), QStringLiteral("255")},
        {6, QStringLiteral("Mulch"), QColor(0, 0, 255), QStringLiteral("16711680")},
        {7, QStringLiteral("Mulch"), std::nullopt, kv::ButtonFaceColorText}};
    for (const Case& c : cases) {
        int pickerOpened = 0;
        if (c.color) {
            // The queued colour becomes the answer of the next colour dialog. When no colour is
            // queued, the dialog is given up, as in the key 7 case.
            m_presenter->queueColor(*c.color);
        }
        // The number of colour requests so far is taken first, so the check below looks only at
        // the requests made for this key.
        const qsizetype colorsAsked = m_presenter->colorChoices().size();
        // The picker handler must be registered before the tap, because the tap does not return
        // until the modal picker has closed.
        OnNextModal(QStringLiteral("fmSelectItem"), [&](QWidget& picker) {
            ++pickerOpened;
            PickItem(picker, c.item);
        });
        Tap(window.keys().key(c.key));
        EXPECT_EQ(pickerOpened, 1) << c.key;
        // Each assignment asks for exactly one colour, through ColorDialog1, whether or not a
        // colour was queued.
        EXPECT_EQ(m_presenter->colorChoices().mid(colorsAsked),
                  QStringList{QStringLiteral("ColorDialog1")})
            << c.key;
        EXPECT_EQ(cell(c.key, QStringLiteral("SET1")), c.item) << c.key;
        // When the colour choice is given up, the key stores the button-face colour text instead
        // of a number.
        EXPECT_EQ(cell(c.key, QStringLiteral("SET1COLOR")), c.storedColor) << c.key;
        EXPECT_EQ(window.keys().itemLabel(c.key).text(), c.item) << c.key;
        // Assigning an item leaves the key's second label empty.
        EXPECT_TRUE(window.keys().secondLabel(c.key).text().isEmpty());
    }
    EXPECT_EQ(window.keys().key(5).color(), QColor(255, 0, 0));
    // The given-up key is drawn in the button-face colour, converted from its stored number.
    EXPECT_EQ(window.keys().key(7).color(), kv::ColorFromStoredNumber(kv::ButtonFaceColorNumber));
    // Other categories keep their keys.
    EXPECT_EQ(cell(5, QStringLiteral("SET2")), QStringLiteral("<null>"));
    // The test screen is square; the keys are laid out for a wide one.
    window.setWindowState(Qt::WindowNoState);
    // Leaving the maximised state and fitting the window to its contents makes the screenshot the
    // size of the key layout, not of the square test screen.
    window.adjustSize();
    saveScreenshot(window, QStringLiteral("sales_assign_hotkeys"));
}

TEST_F(HotkeyWindows, NoItemChosenLeavesTheKeyAlone)
{
    // seedKey takes key, category, item and stored colour; here key 3 of category 1 holds Mulch in
    // red.
    seedKey(3, 1, QStringLiteral("Mulch"), QStringLiteral("255"));
    kv::TfmAssignHotkeys window(db());
    window.show();
    // Cancel in the picker, then OK without a selection: neither asks for a colour.
    OnNextModal(QStringLiteral("fmSelectItem"),
                [](QWidget& picker) { Tap(Control(picker, QStringLiteral("btCancel"))); });
    // First route: the key itself opens the picker, and Cancel is tapped.
    Tap(window.keys().key(3));
    OnNextModal(QStringLiteral("fmSelectItem"),
                [](QWidget& picker) { Tap(Control(picker, QStringLiteral("btOK"))); });
    // Second route: the key's item label also opens the picker, and OK is tapped with nothing
    // selected.
    Tap(window.keys().itemLabel(3));
    EXPECT_TRUE(m_presenter->colorChoices().isEmpty());
    EXPECT_EQ(cell(3, QStringLiteral("SET1")), QStringLiteral("Mulch"));
    EXPECT_EQ(cell(3, QStringLiteral("SET1COLOR")), QStringLiteral("255"));
    // Both pickers have closed, and no further window, such as a colour dialog, was left open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(HotkeyWindows, BlankKeyEmptiesOneKeyOfTheCurrentCategoryOnly)
{
    seedKey(4, 1, QStringLiteral("Mulch"), QStringLiteral("255"));
    seedKey(4, 2, QStringLiteral("Compost"), QStringLiteral("65280"));
    kv::TfmAssignHotkeys window(db());
    window.show();
    // Button28 arms the blank-key mode.
    Tap(Control(window, QStringLiteral("Button28")));
    // The mode holds until a key is touched.
    EXPECT_TRUE(window.blankKeyArmed());
    Tap(window.keys().key(4)); // no picker: a modal window here would hang the test
    // The mode is disarmed after a single key, so it empties only one key.
    EXPECT_FALSE(window.blankKeyArmed());
    // The item becomes an empty string and the colour goes back to the button-face text; this
    // differs from the "<null>" that stored reports for a key never written.
    EXPECT_EQ(cell(4, QStringLiteral("SET1")), QString());
    EXPECT_EQ(cell(4, QStringLiteral("SET1COLOR")), kv::ButtonFaceColorText);
    // The same key in category 2 keeps its item, because only the current category is blanked.
    EXPECT_EQ(cell(4, QStringLiteral("SET2")), QStringLiteral("Compost"));
    EXPECT_TRUE(window.keys().itemLabel(4).text().isEmpty());

    // The next touch asks for an item again.
    int pickerOpened = 0;
    OnNextModal(QStringLiteral("fmSelectItem"), [&](QWidget& picker) {
        ++pickerOpened;
        Tap(Control(picker, QStringLiteral("btCancel")));
    });
    Tap(window.keys().key(4));
    EXPECT_EQ(pickerOpened, 1);
}

TEST_F(HotkeyWindows, SecondSetButtonsStandForCategoriesElevenToTwenty)
{
    kv::TfmAssignHotkeys window(db());
    window.show();
    // btSet switches the ten category buttons to the second bank, categories 11 to 20.
    Tap(Control(window, QStringLiteral("btSet")));
    // After the switch, btSet offers the way back, so its caption reads "SET 1".
    EXPECT_EQ(Control(window, QStringLiteral("btSet")).property("text").toString(),
              QStringLiteral("SET 1"));
    // Switching banks also makes the first category of the new bank, 11, the current one.
    EXPECT_EQ(window.currentCategory(), 11);
    EXPECT_EQ(Control(window, QStringLiteral("bt1")).property("text").toString(),
              QStringLiteral("Cat 11"));
    // The title does not change until a category button is tapped.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("HOTKEYS - Cat 1"));
    // bt2 in the second bank is category 12, and tapping it updates the title.
    Tap(Control(window, QStringLiteral("bt2")));
    EXPECT_EQ(window.currentCategory(), 12);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("HOTKEYS - Cat 12"));
    Tap(Control(window, QStringLiteral("bt1")));
    // Green (0,128,0) is stored as 128 × 256 = 32768.
    m_presenter->queueColor(QColor(0, 128, 0));
    OnNextModal(QStringLiteral("fmSelectItem"),
                [](QWidget& picker) { PickItem(picker, QStringLiteral("Compost")); });
    Tap(window.keys().key(1));
    EXPECT_EQ(cell(1, QStringLiteral("SET11")), QStringLiteral("Compost"));
    EXPECT_EQ(cell(1, QStringLiteral("SET11COLOR")), QStringLiteral("32768"));
    // The write goes only to the SET11 columns, and SET1 of key 1 stays unwritten.
    EXPECT_EQ(cell(1, QStringLiteral("SET1")), QStringLiteral("<null>"));

    Tap(Control(window, QStringLiteral("btSet")));
    // Switching back to the first bank makes category 1 current again.
    EXPECT_EQ(window.currentCategory(), 1);
    EXPECT_EQ(Control(window, QStringLiteral("bt1")).property("text").toString(),
              QStringLiteral("Cat 1"));
}

TEST_F(HotkeyWindows, ClearAllAsksAndEmptiesEveryKeyInBothWindows)
{
    seedKey(1, 1, QStringLiteral("Mulch"), QStringLiteral("255"));
    // Seeding key 27 of category 20 puts data in the last key and the last category, so the clear
    // must reach both ends.
    seedKey(27, 20, QStringLiteral("Compost"), QStringLiteral("65280"));
    kv::TfmAssignHotkeys window(db());
    window.show();
    // Category 3 is made current first, to show that clearing does not change the current
    // category.
    Tap(Control(window, QStringLiteral("bt3")));

    // A declined confirmation must leave every key as it was.
    m_presenter->queueAnswer(false);
    Tap(Control(window, QStringLiteral("Button29")));
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("confirm")),
              QStringList{QStringLiteral("This will clear ALL hotkeys - Are You Sure?")});
    EXPECT_EQ(cell(1, QStringLiteral("SET1")), QStringLiteral("Mulch"));

    m_presenter->queueAnswer(true);
    Tap(Control(window, QStringLiteral("Button29")));
    // stored joins the requested columns of each row with "|", giving one string per key.
    const QStringList rows = stored(QStringLiteral("Hotkeys"),
                                    {QStringLiteral("SET1"), QStringLiteral("SET20"),
                                     QStringLiteral("SET1COLOR"), QStringLiteral("SET20COLOR")});
    // The table holds one row for each of the 27 keys.
    ASSERT_EQ(rows.size(), 27);
    for (const QString& row : rows) {
        // After the clear, every item cell in both the first and last category holds "0000", and
        // every colour cell holds -16777201.
        EXPECT_EQ(row, QStringLiteral("0000|0000|-16777201|-16777201"));
    }
    EXPECT_EQ(window.currentCategory(), 3);
    const QColor face = kv::ColorFromStoredNumber(kv::ButtonFaceColorNumber);
    EXPECT_TRUE(window.keys().itemLabel(1).text().isEmpty());
    EXPECT_EQ(window.keys().key(1).color(), face);

    // A sales window built afterwards reads the cleared table, so all 27 keys show no item and the
    // button-face colour.
    kv::TfmHotkeySelect sales(db(), m_sale);
    sales.show();
    for (int key = 1; key <= 27; ++key) {
        EXPECT_TRUE(sales.keys().itemLabel(key).text().isEmpty()) << key;
        EXPECT_EQ(sales.keys().key(key).color(), face) << key;
    }
}

TEST_F(HotkeyWindows, SalesWindowShowsTheCategoryOnColouredKeys)
{
    // Decoded with red in the low byte, 65280 is green, 16776960 (0xFFFF00) is cyan, and 33023
    // (0x80FF) is red 255 with green 128, which is orange.
    const std::tuple<int, QString, QString> keys[] = {
        {1, QStringLiteral("Compost"), QStringLiteral("65280")},
        {2, QStringLiteral("Mulch"), QStringLiteral("16776960")},
        {3, QStringLiteral("Tip fee"), QString()},
        {4, QStringLiteral("0000"), QStringLiteral("255")},
        {5, QStringLiteral("0"), QStringLiteral("255")},
        {6, QStringLiteral("Compost"), QStringLiteral("red")},
        {8, QStringLiteral("Mulch"), QStringLiteral("33023")}};
    for (const auto& [key, item, color] : keys) {
        seedKey(key, 1, item, color);
    }
    // Category 11 has its own key 1, which is shown once the second bank is chosen.
    seedKey(1, 11, QStringLiteral("Mulch"), QStringLiteral("16711680"));

    kv::TfmHotkeySelect window(db(), m_sale);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("HotKeys"));
    // The sales window opens at the top-left corner of the screen.
    EXPECT_EQ(window.pos(), QPoint(0, 0));
    const QColor face = kv::ColorFromStoredNumber(kv::ButtonFaceColorNumber);
    // The items "0000" and "0" show as empty keys, and an empty colour falls back to the button
    // face.
    const std::tuple<int, QString, QColor> shown[] = {
        {1, QStringLiteral("Compost"), QColor(0, 255, 0)},
        {2, QStringLiteral("Mulch"), QColor(0, 255, 255)},
        {3, QStringLiteral("Tip fee"), face},
        {4, QString(), face},
        {5, QString(), face},
        {6, QStringLiteral("Compost"), face}, // not a colour number: left as it was
        {8, QStringLiteral("Mulch"), QColor(255, 128, 0)},
        {27, QString(), face}};
    for (const auto& [key, item, color] : shown) {
        EXPECT_EQ(window.keys().itemLabel(key).text(), item) << key;
        EXPECT_EQ(window.keys().key(key).color(), color) << key;
    }
    // Keys step down the rows and across three columns at the scaled sizes.
    const double s = window.keys().scale();
    // At scale s, key 1 sits at (1,1) and is 211s by 40s. With s = 1, key 5 is at (212,41), one
    // key width across and one row down, and key 9 is at x = 423.
    EXPECT_EQ(window.keys().key(1).geometry(), QRect(1, 1, qRound(s * 211), qRound(s * 40)));
    EXPECT_EQ(window.keys().key(5).pos(), QPoint(qRound(s * 212), 1 + qRound(s * 40)));
    EXPECT_EQ(window.keys().key(9).pos().x(), qRound(s * 423));
    // The bevel width is 3 at any scale.
    EXPECT_EQ(window.keys().key(1).bevelWidth(), 3);
    saveScreenshot(window, QStringLiteral("sales_hotkey_window"));

    Tap(Control(window, QStringLiteral("btSet")));
    EXPECT_EQ(window.currentCategory(), 11);
    // The tenth button of the second bank is category 20.
    EXPECT_EQ(Control(window, QStringLiteral("bt10")).property("text").toString(),
              QStringLiteral("Cat 20"));
    // Key 1 now shows category 11's Mulch in blue, which is 16711680 decoded.
    EXPECT_EQ(window.keys().itemLabel(1).text(), QStringLiteral("Mulch"));
    EXPECT_EQ(window.keys().key(1).color(), QColor(0, 0, 255));
    EXPECT_TRUE(window.keys().itemLabel(2).text().isEmpty());
    // bt3 in the second bank chooses category 13.
    Tap(Control(window, QStringLiteral("bt3")));
    EXPECT_EQ(window.currentCategory(), 13);
}

TEST_F(HotkeyWindows, TouchingAKeyOffersItsPricesAndAddsTheChosenOne)
{
    seedKey(1, 1, QStringLiteral("Compost"), QStringLiteral("65280"));
    seedKey(2, 1, QStringLiteral("Tip fee"), QStringLiteral("255"));
    kv::TfmHotkeySelect window(db(), m_sale);
    window.show();

    int opened = 0;
    QStringList captions;
    // The price window's handler records the five button captions and picks the third price.
    OnNextModal(QStringLiteral("fmSelectprice"), [&](QWidget& prices) {
        ++opened;
        EXPECT_EQ(Control(prices, QStringLiteral("laItemName")).property("text").toString(),
                  QStringLiteral("Compost"));
        EXPECT_EQ(prices.windowTitle(), QStringLiteral("Select Price"));
        for (int n = 1; n <= 5; ++n) {
            captions
                << Control(prices, QStringLiteral("btPrice%1").arg(n)).property("text").toString();
        }
        saveScreenshot(prices, QStringLiteral("sales_price_choice"));
        Tap(Control(prices, QStringLiteral("btPrice3")));
    });
    Tap(window.keys().key(1));
    EXPECT_EQ(opened, 1);
    // Each caption is the description, two spaces, then the price to two decimals, so 12.5 shows
    // as $12.50; the blank slot 2 and the unseeded slots 4 and 5 stay empty.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Small bag  $5.50"), QString(),
                                     QStringLiteral("Trailer  $12.50"), QString(), QString()}));
    ASSERT_EQ(m_sale.usedCount(), 1);
    EXPECT_EQ(m_sale.at(0).Item, QStringLiteral("Compost"));
    EXPECT_EQ(m_sale.at(0).PriceType, QStringLiteral("Trailer"));
    // The chosen price goes into the sale as Trailer at 12.50.
    EXPECT_EQ(m_sale.at(0).Price.format(2), QStringLiteral("12.50"));

    // A label of the key opens the prices as well; Return takes the price
    // that has the focus.
    OnNextModal(QStringLiteral("fmSelectprice"), [](QWidget& prices) {
        // Focus is set on the first price button, so Return takes "Small bag" rather than another
        // price.
        QWidget& small = Control(prices, QStringLiteral("btPrice1"));
        small.setFocus();
        QTest::keyClick(&small, Qt::Key_Return);
    });
    Tap(window.keys().itemLabel(1));
    ASSERT_EQ(m_sale.usedCount(), 2);
    EXPECT_EQ(m_sale.at(1).PriceType, QStringLiteral("Small bag"));
    EXPECT_EQ(m_sale.at(1).Price.format(2), QStringLiteral("5.50"));
    // Neither sale showed any message.
    EXPECT_TRUE(m_presenter->records().empty());
}

TEST_F(HotkeyWindows, APriceThatCannotBeSoldIsRefusedAtItsButton)
{
    // Slot 1 uses a comma as its decimal mark, slot 3 has a description with no price, slot 4 is
    // not a number, and slot 5 has three decimals.
    seedItem(QStringLiteral("Blue metal"), {{QStringLiteral("Scoop"), QStringLiteral("1,50")},
                                            {QString(), QString()},
                                            {QStringLiteral("Bag"), QString()},
                                            {QStringLiteral("Tonne"), QStringLiteral("abc")},
                                            {QStringLiteral("Trailer"), QStringLiteral("1.005")}});
    seedKey(1, 1, QStringLiteral("Blue metal"), QStringLiteral("255"));
    kv::TfmHotkeySelect window(db(), m_sale);
    window.show();

    struct Case
    {
        int button;
        QString caption;
        QString said; // empty: the price is added and the window closes
        QString added;
    };
    // Case 5 comes last because it is the only one that adds a line; the sale builds up over the
    // loop, so the earlier cases all expect an empty sale.
    const Case cases[] = {
        {1,
         QStringLiteral("Scoop  (no valid price)"),
         QStringLiteral("The price \"1,50\" of Blue metal - Scoop is not a number"),
         {}},
        {2, QString(), QStringLiteral("Blue metal has no price 2."), {}},
        {3,
         QStringLiteral("Bag  (no valid price)"),
         QStringLiteral("Blue metal - Bag has no price"),
         {}},
        {4,
         QStringLiteral("Tonne  (no valid price)"),
         QStringLiteral("The price \"abc\" of Blue metal - Tonne is not a number"),
         {}},
        {5, QStringLiteral("Trailer  $1.01"), {}, QStringLiteral("1.01")}};
    for (const Case& c : cases) {
        const std::size_t saidBefore = m_presenter->records().size();
        bool stayedOpen = false;
        OnNextModal(QStringLiteral("fmSelectprice"), [&](QWidget& prices) {
            QWidget& button = Control(prices, QStringLiteral("btPrice%1").arg(c.button));
            EXPECT_EQ(button.property("text").toString(), c.caption) << c.button;
            Tap(button);
            // A refused price leaves the window open, and the handler then taps xpButton1 to
            // leave, so the tap on the key returns.
            stayedOpen = prices.isVisible();
            if (stayedOpen) {
                Tap(Control(prices, QStringLiteral("xpButton1")));
            }
        });
        Tap(window.keys().key(1));
        const std::vector<ScriptedPlatform::Record>& records = m_presenter->records();
        if (c.said.isEmpty()) {
            EXPECT_EQ(records.size(), saidBefore) << c.button;
            EXPECT_FALSE(stayedOpen) << c.button;
            ASSERT_EQ(m_sale.usedCount(), 1) << c.button;
            EXPECT_EQ(m_sale.at(0).Price.format(2), c.added);
        } else {
            // Each refused price reports exactly one message.
            ASSERT_EQ(records.size(), saidBefore + 1) << c.button;
            // Only the start of the message is compared, so any text after it is not checked.
            EXPECT_TRUE(records.back().text.startsWith(c.said))
                << records.back().text.toStdString();
            EXPECT_TRUE(stayedOpen) << c.button;
            EXPECT_EQ(m_sale.usedCount(), 0) << c.button;
        }
    }
}

TEST_F(HotkeyWindows, CaptionsShowAnAmpersandAndNamesStayReadableOnDarkKeys)
{
    kv::Settings.HotkeyCaption[3] = QStringLiteral("Ice & Fuel");
    seedItem(QStringLiteral("Nuts & Bolts"), {{QStringLiteral("Box & Lid"), QStringLiteral("2")}});
    // Navy, black, dark green, yellow and white keys.
    const std::pair<int, QString> colours[] = {{1, QStringLiteral("8388608")},
                                               {2, QStringLiteral("0")},
                                               {3, QStringLiteral("25600")},
                                               {4, QStringLiteral("65535")},
                                               {5, QStringLiteral("16777215")}};
    for (const auto& [key, colour] : colours) {
        seedKey(key, 1, QStringLiteral("Nuts & Bolts"), colour);
    }
    kv::TfmHotkeySelect window(db(), m_sale);
    window.show();
    // The colour a label draws its text with.
    const auto textOf = [&](int key) {
        const QLabel& label = window.keys().itemLabel(key);
        return label.palette().color(label.foregroundRole());
    };
    for (const auto& [key, colour] : colours) {
        // A contrast ratio of at least 4.5 between the text and the key colour is the WCAG AA
        // level for normal text.
        EXPECT_GE(kv::ContrastRatio(textOf(key), window.keys().key(key).color()), 4.5) << key;
    }
    EXPECT_EQ(textOf(1), QColor(Qt::white));
    EXPECT_EQ(textOf(4), QColor(Qt::black));

    // Shown as written, with no shortcut taken from the "&".
    const auto shows = [](QWidget& button, const QString& text) {
        const QString caption = button.property("text").toString();
        // An empty mnemonic shows that the "&" was not taken as a keyboard shortcut; the doubled
        // "&&" that escapes it is folded back before the text is compared.
        EXPECT_TRUE(QKeySequence::mnemonic(caption).isEmpty()) << caption.toStdString();
        EXPECT_EQ(QString(caption).replace(QStringLiteral("&&"), QStringLiteral("&")), text);
    };
    shows(Control(window, QStringLiteral("bt3")), QStringLiteral("Ice & Fuel"));
    // Tapping bt3 makes Ice & Fuel current, but the keys were seeded in category 1, so bt1 is
    // tapped again before a key is touched.
    Tap(Control(window, QStringLiteral("bt3")));
    EXPECT_EQ(window.currentCategory(), 3);
    OnNextModal(QStringLiteral("fmSelectprice"), [&](QWidget& prices) {
        shows(Control(prices, QStringLiteral("btPrice1")), QStringLiteral("Box & Lid  $2.00"));
        // xpButton1 closes the price window without adding a price.
        Tap(Control(prices, QStringLiteral("xpButton1")));
    });
    Tap(Control(window, QStringLiteral("bt1")));
    Tap(window.keys().key(1));

    kv::TfmAssignHotkeys assign(db());
    assign.show();
    shows(Control(assign, QStringLiteral("bt3")), QStringLiteral("Ice & Fuel"));
    Tap(Control(assign, QStringLiteral("bt3")));
    // The title shows the caption with a single ampersand.
    EXPECT_EQ(assign.windowTitle(), QStringLiteral("HOTKEYS - Ice & Fuel"));
}

TEST_F(HotkeyWindows, AssigningAnItemTooLongForAnAccountTicketWarns)
{
    seedItem(QStringLiteral("Green Waste Bag Large"),
             {{QStringLiteral("Standard"), QStringLiteral("4.40")},
              {QStringLiteral("Each"), QStringLiteral("4.40")}});
    kv::TfmAssignHotkeys window(db());
    window.show();
    struct Case
    {
        int key;
        QString item;
        QStringList warned;
    };
    // "Green Waste Bag Large - Standard" is 21 + 3 + 8 = 32 characters and "- Each" gives 28, both
    // over the 20 an account ticket holds, while Mulch - Bag is 11 and draws no warning.
    const Case cases[] = {
        {1, QStringLiteral("Mulch"), {}},
        {2,
         QStringLiteral("Green Waste Bag Large"),
         {QStringLiteral("The goods \"Green Waste Bag Large - Standard\" has 32 characters; the "
                         "GOODS of an account ticket holds 20.\nThe goods \"Green Waste Bag "
                         "Large - Each\" has 28 characters; the GOODS of an account ticket holds "
                         "20.\nThese prices cannot be sold to an account customer; shorten the "
                         "item name or the price description.")}}};
    for (const Case& c : cases) {
        // The count of messages is taken first, so that only the messages from this assignment are
        // collected.
        const std::size_t before = m_presenter->records().size();
        // No colour queued: the colour choice is given up.
        OnNextModal(QStringLiteral("fmSelectItem"),
                    [&](QWidget& picker) { PickItem(picker, c.item); });
        Tap(window.keys().key(c.key));
        // The key is assigned all the same: the item still sells for cash.
        EXPECT_EQ(cell(c.key, QStringLiteral("SET1")), c.item);
        QStringList said;
        // All new messages are gathered in order, so the long item must produce its warning once,
        // as a single message.
        for (std::size_t i = before; i < m_presenter->records().size(); ++i) {
            said << m_presenter->records()[i].text;
        }
        EXPECT_EQ(said, c.warned) << c.key;
    }
}

TEST_F(HotkeyWindows, AFullSaleIgnoresTheHundredAndFirstChoice)
{
    seedKey(1, 1, QStringLiteral("Mulch"), QStringLiteral("255"));
    // The sale is filled to its capacity before the window opens; the checks below show that this
    // capacity is 100.
    for (int i = 0; i < kv::SaleLineTable::Capacity; ++i) {
        m_sale.add(QStringLiteral("Line %1").arg(i), QStringLiteral("Bag"),
                   kv::Decimal::fromCents(100));
    }
    kv::TfmHotkeySelect window(db(), m_sale);
    window.show();
    OnNextModal(QStringLiteral("fmSelectprice"),
                [](QWidget& prices) { Tap(Control(prices, QStringLiteral("btPrice1"))); });
    Tap(window.keys().key(1));
    // The hundred-and-first choice is dropped, so the sale keeps 100 lines.
    EXPECT_EQ(m_sale.usedCount(), 100);
    // The last line is still the one added while filling the sale.
    EXPECT_EQ(m_sale.at(99).Item, QStringLiteral("Line 99"));
    // The choice is dropped without any message.
    EXPECT_TRUE(m_presenter->records().empty());
}

} // namespace
