/*
 * Runs the sale's touch screen. The keys use the Sale face rule and are refilled from HotkeyTable
 * for the current category on every show, every category button and every switch of button set. A
 * touched key's item name opens the price choice dialog, modally, against the same sale. Checkout
 * opens the checkout dialog and then closes this window as accepted.
 */
#include "hotkey_select_window.h"

#include "category_buttons.h"
#include "checkout_window.h"
#include "hotkey_grid.h"
#include "hotkey_window_layout.h"
#include "price_choice.h"
#include "select_price_window.h"
#include "ui/screen_scale.h"

#include <QPushButton>

namespace kv {

TfmHotkeySelect::TfmHotkeySelect(Database& database, SaleLineTable& sale, QWidget* parent)
    : QDialog(parent), m_database(database), m_sale(sale), m_table(database)
{
    setObjectName(QStringLiteral("fmHotkeySelect"));
    setWindowTitle(QStringLiteral("HotKeys"));
    ScaleFormToScreen(*this);
    move(0, 0);

    // The geometry fields in order are: key width 211, column step 212, key height 40, label x 8,
    // first label y 5, second label y 20 and label point size 14.
    m_keys = new HotkeyGrid(HotkeyGridGeometry{211, 212, 40, 8, 5, 20, 14}, HotkeyFaceRule::Sale,
                            HotkeyScale(*this), this);
    connect(m_keys, &HotkeyGrid::keyTouched, this,
            [this](int, const QString& item) { keyAction(item); });

    m_categories = new CategoryButtons(this);
    connect(m_categories, &CategoryButtons::categoryChosen, this,
            &TfmHotkeySelect::categoryButtonClick);
    connect(&m_categories->btSet(), &QPushButton::clicked, this, &TfmHotkeySelect::btSetClick);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("xpButton1"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* checkout = new QPushButton(QStringLiteral("Checkout"), this);
    checkout->setObjectName(QStringLiteral("xpButton2"));
    connect(checkout, &QPushButton::clicked, this, &TfmHotkeySelect::xpButton2Click);

    LayOutHotkeyWindow(*this, *m_keys, *m_categories, {{checkout, 6}, {close, 8}}, 11);
}

void TfmHotkeySelect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    setWindowTitle(QStringLiteral("HotKeys"));
    Refresh();
}

void TfmHotkeySelect::Refresh()
{
    m_keys->show(m_table.category(m_currentCategory));
}

void TfmHotkeySelect::categoryButtonClick(const QString&, int category)
{
    m_currentCategory = category;
    Refresh();
}

void TfmHotkeySelect::btSetClick()
{
    if (m_categories->showsFirstSet()) {
        m_categories->showSecondSet();
    } else {
        m_categories->showFirstSet();
    }
    // After the switch, the category becomes the tag of the first button in the newly shown set,
    // so the keys match the visible buttons.
    m_currentCategory = m_categories->tag(1);
    Refresh();
}

void TfmHotkeySelect::keyAction(const QString& item)
{
    // exec() blocks until the price dialog closes, so only one key's choice is open at a time.
    TfmSelectprice prices(ReadPriceChoice(m_database, item), m_sale, this);
    prices.exec();
}

void TfmHotkeySelect::xpButton2Click()
{
    {
        // The inner scope destroys the checkout dialog before accept() closes this window.
        TfmCheckout checkout(m_database, m_sale, this);
        checkout.exec();
    }
    accept();
}

} // namespace kv
