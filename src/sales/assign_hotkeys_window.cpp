/*
 * A dialog that puts an item and a face colour on each key of the hotkey categories. The category
 * buttons choose the category that is shown and made current. Touching a key either opens the item
 * picker and the colour dialog, or, after BLANK KEY, assigns an empty item with the button-face
 * colour. HotkeyTable holds the assignments, and the grid is redrawn from it after each change
 * that succeeds. Once an item is placed, its prices are checked and any that an account customer
 * cannot be sold are reported.
 */
#include "assign_hotkeys_window.h"

#include "category_buttons.h"
#include "config/settings.h"
#include "hotkey_colors.h"
#include "hotkey_grid.h"
#include "hotkey_window_layout.h"
#include "price_choice.h"
#include "sale_invoice.h"
#include "select_item_window.h"
#include "ui/presenter.h"
#include "ui/screen_scale.h"

#include <QPushButton>

namespace kv {

TfmAssignHotkeys::TfmAssignHotkeys(Database& database, QWidget* parent)
    : QDialog(parent), m_database(database), m_table(database)
{
    setObjectName(QStringLiteral("fmAssignHotkeys"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowState(Qt::WindowMaximized);
    ScaleFormToScreen(*this);

    m_keys = new HotkeyGrid(HotkeyGridGeometry{213, 214, 40, 8, 6, 20, 0},
                            HotkeyFaceRule::Assignment, HotkeyScale(*this), this);
    // Only the key index is used; the text the grid passes along is ignored.
    connect(m_keys, &HotkeyGrid::keyTouched, this,
            [this](int key, const QString&) { keyAction(key); });

    m_categories = new CategoryButtons(this);
    connect(m_categories, &CategoryButtons::categoryChosen, this,
            &TfmAssignHotkeys::categoryButtonClick);
    // The SET 2 / SET 1 button belongs to CategoryButtons but is handled here, because switching
    // sets also changes the shown and current category.
    connect(&m_categories->btSet(), &QPushButton::clicked, this, &TfmAssignHotkeys::btSetClick);
    auto* blank = new QPushButton(QStringLiteral("BLANK KEY"), this);
    blank->setObjectName(QStringLiteral("Button28"));
    connect(blank, &QPushButton::clicked, this, &TfmAssignHotkeys::Button28Click);
    auto* clearAll = new QPushButton(QStringLiteral("CLEAR ALL"), this);
    clearAll->setObjectName(QStringLiteral("Button29"));
    connect(clearAll, &QPushButton::clicked, this, &TfmAssignHotkeys::Button29Click);
    auto* exit = new QPushButton(QStringLiteral("EXIT"), this);
    exit->setObjectName(QStringLiteral("btExit"));
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);

    LayOutHotkeyWindow(*this, *m_keys, *m_categories, {{blank, 2}, {clearAll, 4}, {exit, 8}}, 10);
}

void TfmAssignHotkeys::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once per opening: returning from the item picker or the colour dialog
    // must not jump back to the first category.
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

// The title uses caption 1 because category 1 is the one shown.
void TfmAssignHotkeys::FormActivate()
{
    setWindowTitle(QStringLiteral("HOTKEYS - ") + Settings.HotkeyCaption[1]);
    m_categories->showFirstSet();
    showCategory(1);
}

void TfmAssignHotkeys::showCategory(int category)
{
    m_keys->show(m_table.category(category));
}

void TfmAssignHotkeys::categoryButtonClick(const QString& caption, int category)
{
    // The title, the keys and the current category are all switched together, so the next key
    // touch assigns into the category on screen.
    setWindowTitle(QStringLiteral("HOTKEYS - ") + caption);
    showCategory(category);
    m_currentCategory = category;
}

void TfmAssignHotkeys::btSetClick()
{
    // Category 11 is made current before the set is checked. From the first set this leaves 11
    // current; from the second set the else branch moves back to category 1. The window title is
    // left unchanged in both cases.
    showCategory(11);
    m_currentCategory = 11;
    if (m_categories->showsFirstSet()) {
        m_categories->showSecondSet();
    } else {
        showCategory(1);
        m_currentCategory = 1;
        m_categories->showFirstSet();
    }
}

void TfmAssignHotkeys::Button28Click()
{
    // Stays armed until a key assignment succeeds.
    m_blankKeyArmed = true;
}

void TfmAssignHotkeys::Button29Click()
{
    // Declining leaves the table untouched.
    if (!CurrentPresenter().confirm(
            QStringLiteral("This will clear ALL hotkeys - Are You Sure?"))) {
        return;
    }
    m_table.clearAll();
    showCategory(1);
}

void TfmAssignHotkeys::keyAction(int key)
{
    QString item;
    // The default face colour, which a blank key always gets, as does an item key when the colour
    // dialog is cancelled.
    QString color = ButtonFaceColorText;
    if (!m_blankKeyArmed) {
        TfmSelectItem picker(m_database, this);
        picker.exec();
        item = picker.SelectedItemName();
        // Cancelling the picker returns an empty name, and nothing is assigned.
        if (item.isEmpty()) {
            return;
        }
        if (const std::optional<QColor> chosen =
                CurrentPresenter().chooseColor(QStringLiteral("ColorDialog1"))) {
            // The chosen colour is stored as the text of its stored number.
            color = QString::number(StoredNumberFromColor(*chosen));
        }
    }
    // When the table refuses the assignment, the keys are not redrawn and a blank key stays armed.
    if (!m_table.assign(key, m_currentCategory, item, color)) {
        return;
    }
    m_blankKeyArmed = false;
    showCategory(m_currentCategory);
    // A blank key has no item and no prices to check.
    if (!item.isEmpty()) {
        warnOfAccountGoods(item);
    }
}

void TfmAssignHotkeys::warnOfAccountGoods(const QString& item)
{
    // Such a price still sells for cash; an account sale of it is refused at checkout.
    const PriceChoice prices = ReadPriceChoice(m_database, item);
    QStringList problems;
    for (int n = 0; n < PriceChoice::Count; ++n) {
        if (prices.description.at(n).isEmpty()) {
            continue;
        }
        const QString problem = AccountGoodsProblem(AccountGoods(item, prices.description.at(n)));
        if (!problem.isEmpty()) {
            problems << problem;
        }
    }
    if (!problems.isEmpty()) {
        ShowMessageBox(problems.join(QLatin1Char('\n')) +
                       QStringLiteral("\nThese prices cannot be sold to an account customer; "
                                      "shorten the item name or the price description."));
    }
}

} // namespace kv
