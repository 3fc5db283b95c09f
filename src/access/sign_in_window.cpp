#include "sign_in_window.h"

#include "db/operator_register.h"
#include "on_screen_keyboard.h"
#include "password_hash.h"
#include "ui/presenter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TfmSignIn::TfmSignIn(Check check, const QString& prompt, QWidget* parent)
    : QDialog(parent), m_check(std::move(check))
{
    setObjectName(QStringLiteral("fmSignIn"));
    setWindowTitle(QStringLiteral("Sign In"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    m_laPrompt = new QLabel(prompt, this);
    m_laPrompt->setObjectName(QStringLiteral("laPrompt"));
    QFont larger = m_laPrompt->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.25);
    larger.setBold(true);
    m_laPrompt->setFont(larger);
    m_laPrompt->setWordWrap(true);

    m_ebName = new QLineEdit(this);
    m_ebName->setObjectName(QStringLiteral("ebName"));
    m_ebName->setMaxLength(MaxOperatorNameLength);
    m_mePassword = new QLineEdit(this);
    m_mePassword->setObjectName(QStringLiteral("mePassword"));
    m_mePassword->setMaxLength(MaxPasswordLength);
    m_mePassword->setEchoMode(QLineEdit::Password);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Name:"), m_ebName);
    fields->addRow(QStringLiteral("Password:"), m_mePassword);

    auto* keyboard = new OnScreenKeyboard(this);
    keyboard->attach(m_ebName);
    keyboard->attach(m_mePassword);

    m_btSignIn = new QPushButton(QStringLiteral("Sign In"), this);
    m_btSignIn->setObjectName(QStringLiteral("btSignIn"));
    m_btSignIn->setMinimumSize(100, 40);
    m_btSignIn->setDefault(true);
    m_btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btCancel->setObjectName(QStringLiteral("btCancel"));
    m_btCancel->setMinimumSize(100, 40);
    m_btCancel->setAutoDefault(false);
    connect(m_btSignIn, &QPushButton::clicked, this, &TfmSignIn::btSignInClick);
    connect(m_btCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btSignIn);
    buttons->addWidget(m_btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_laPrompt);
    layout->addLayout(fields);
    layout->addWidget(keyboard);
    layout->addLayout(buttons);
    m_ebName->setFocus();
}

void TfmSignIn::btSignInClick()
{
    const OperatorSignIn::Outcome outcome = m_check(m_ebName->text(), m_mePassword->text());
    m_mePassword->clear();
    if (outcome.who) {
        m_signedIn = outcome.who;
        accept();
        return;
    }
    ShowMessageBox(outcome.message);
    m_mePassword->setFocus();
}

} // namespace kv
