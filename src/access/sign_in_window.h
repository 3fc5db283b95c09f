#pragma once

#include "operator_sign_in.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

// "Sign In": an operator's name and password, with the on-screen keyboard
// for touch screens. Stays open until someone is let in or it is cancelled.
class TfmSignIn final : public QDialog
{
    Q_OBJECT
public:
    using Check =
        std::function<OperatorSignIn::Outcome(const QString& name, const QString& password)>;

    // prompt says who is asked to sign in and for what.
    TfmSignIn(Check check, const QString& prompt, QWidget* parent = nullptr);

    // Who signed in; none when the window was cancelled.
    const std::optional<SignedInOperator>& signedIn() const { return m_signedIn; }

private:
    void btSignInClick();

    Check m_check;
    std::optional<SignedInOperator> m_signedIn;
    QLabel* m_laPrompt = nullptr;
    QLineEdit* m_ebName = nullptr;
    QLineEdit* m_mePassword = nullptr;
    QPushButton* m_btSignIn = nullptr;
    QPushButton* m_btCancel = nullptr;
};

} // namespace kv
