#pragma once

#include "hotkey_table.h"

#include <QDialog>

class QPushButton;

namespace kv {

class CategoryButtons;
class Database;
class HotkeyGrid;

// "HOTKEYS - ...": puts items and colours on the keys of the 20 categories.
class TfmAssignHotkeys final : public QDialog
{
    Q_OBJECT
public:
    TfmAssignHotkeys(Database& database, QWidget* parent = nullptr);

    int currentCategory() const { return m_currentCategory; }
    bool blankKeyArmed() const { return m_blankKeyArmed; }
    HotkeyGrid& keys() const { return *m_keys; }

    // Shows category 1..20 on the keys (does not make it current).
    void showCategory(int category);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void categoryButtonClick(const QString& caption, int category);
    void btSetClick();
    void Button28Click();
    void Button29Click();
    void keyAction(int key);
    void warnOfAccountGoods(const QString& item);

    Database& m_database;
    HotkeyTable m_table;
    HotkeyGrid* m_keys = nullptr;
    CategoryButtons* m_categories = nullptr;
    int m_currentCategory = 1;
    bool m_blankKeyArmed = false;
    bool m_activated = false;
};

} // namespace kv
