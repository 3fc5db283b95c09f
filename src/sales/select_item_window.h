#pragma once

#include <QDialog>

class QListWidget;

namespace kv {

class Database;

// "Select Item": picks one of the Items by name for a hotkey.
class TfmSelectItem final : public QDialog
{
    Q_OBJECT
public:
    TfmSelectItem(Database& database, QWidget* parent = nullptr);

    // The name chosen with OK; empty after Cancel or OK without a selection.
    const QString& SelectedItemName() const { return m_selectedItemName; }

private:
    void btOKClick();
    void btCancelClick();

    QListWidget* m_lbItems = nullptr;
    QString m_selectedItemName;
};

} // namespace kv
