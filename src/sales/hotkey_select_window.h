#pragma once

#include "hotkey_table.h"

#include <QDialog>
#include <functional>

class QPushButton;

namespace kv {

class CategoryButtons;
class Database;
class HotkeyGrid;
class SaleLineTable;

// "HotKeys": the counter's touch screen. A key offers its item's prices; a
// chosen price becomes a line of the sale; "Checkout" takes the money.
class TfmHotkeySelect final : public QDialog
{
    Q_OBJECT
public:
    TfmHotkeySelect(Database& database, SaleLineTable& sale, QWidget* parent = nullptr);

    int currentCategory() const { return m_currentCategory; }
    HotkeyGrid& keys() const { return *m_keys; }

    // Shows the current category's keys.
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void categoryButtonClick(const QString& caption, int category);
    void btSetClick();
    void keyAction(const QString& item);
    void xpButton2Click();

    Database& m_database;
    SaleLineTable& m_sale;
    HotkeyTable m_table;
    HotkeyGrid* m_keys = nullptr;
    CategoryButtons* m_categories = nullptr;
    int m_currentCategory = 1;
};

} // namespace kv
