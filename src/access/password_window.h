#pragma once

#include "password_entry.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kv {

// "Password Entry": one password field, two more for a new password when
// setting one, and an on-screen keyboard for touch screens. Exists for one
// question; answer() tells whether a "Get" was granted.
class TfmPassword final : public QDialog
{
    Q_OBJECT
public:
    TfmPassword(const PasswordEntry& entry, QWidget* parent = nullptr);

    bool answer() const { return m_answer; }

    // The keys of the on-screen keyboard, row by row.
    static QStringList KeyboardRow(int row);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* makeField(const QString& objectName);
    QWidget* buildKeyboard();
    void FormActivate();
    void showNewPasswordFields(bool shown);
    void xpButton50Click();
    void xpButton51Click();

    PasswordEntry m_entry;
    bool m_answer = false;
    QLabel* m_laPasswordCaption = nullptr;
    QLineEdit* m_mePassword = nullptr;
    QLabel* m_laNewPassword = nullptr;
    QLineEdit* m_meNewPassword = nullptr;
    QLabel* m_laReenterNewPassword = nullptr;
    QLineEdit* m_meReenterNewPassword = nullptr;
    QPushButton* m_xpButton50 = nullptr;
    QPushButton* m_xpButton51 = nullptr;
};

} // namespace kv
