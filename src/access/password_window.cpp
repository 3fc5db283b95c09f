#include "password_window.h"

#include "on_screen_keyboard.h"
#include "password_hash.h"
#include "ui/presenter.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

namespace kv {

namespace {

constexpr int VisibleCharacters = 8;

// Masks typed characters with "*" whatever the platform's style would use.
class StarMaskStyle final : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter) {
            return '*';
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

QStringList TfmPassword::KeyboardRow(int row)
{
    return OnScreenKeyboard::Row(row);
}

TfmPassword::TfmPassword(const PasswordEntry& entry, QWidget* parent)
    : QDialog(parent), m_entry(entry)
{
    setObjectName(QStringLiteral("fmPassword"));
    setWindowTitle(QStringLiteral("Password Entry"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    m_laPasswordCaption = new QLabel(QStringLiteral("Enter User Password"), this);
    m_laPasswordCaption->setObjectName(QStringLiteral("laPasswordCaption"));
    m_laPasswordCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(13);
    m_laPasswordCaption->setFont(arial);
    m_mePassword = makeField(QStringLiteral("mePassword"));
    m_laNewPassword = new QLabel(QStringLiteral("Enter New Password"), this);
    m_laNewPassword->setObjectName(QStringLiteral("laNewPassword"));
    m_laNewPassword->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_meNewPassword = makeField(QStringLiteral("meNewPassword"));
    m_laReenterNewPassword = new QLabel(QStringLiteral("Re-Enter New Password"), this);
    m_laReenterNewPassword->setObjectName(QStringLiteral("laReenterNewPassword"));
    m_laReenterNewPassword->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_meReenterNewPassword = makeField(QStringLiteral("meReenterNewPassword"));

    auto* fields = new QGridLayout;
    fields->addWidget(m_laPasswordCaption, 0, 0);
    fields->addWidget(m_mePassword, 0, 1);
    fields->addWidget(m_laNewPassword, 1, 0);
    fields->addWidget(m_meNewPassword, 1, 1);
    fields->addWidget(m_laReenterNewPassword, 2, 0);
    fields->addWidget(m_meReenterNewPassword, 2, 1);
    fields->setColumnStretch(1, 1);

    m_xpButton50 = new QPushButton(QStringLiteral("OK"), this);
    m_xpButton50->setObjectName(QStringLiteral("xpButton50"));
    m_xpButton50->setMinimumSize(100, 40);
    m_xpButton50->setDefault(true);
    m_xpButton51 = new QPushButton(QStringLiteral("Cancel"), this);
    m_xpButton51->setObjectName(QStringLiteral("xpButton51"));
    m_xpButton51->setMinimumSize(100, 40);
    m_xpButton51->setAutoDefault(false);
    connect(m_xpButton50, &QPushButton::clicked, this, &TfmPassword::xpButton50Click);
    connect(m_xpButton51, &QPushButton::clicked, this, &TfmPassword::xpButton51Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_xpButton50);
    buttons->addWidget(m_xpButton51);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buildKeyboard());
    layout->addLayout(buttons);

    showNewPasswordFields(false);
    FormActivate();
}

QLineEdit* TfmPassword::makeField(const QString& objectName)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setMaxLength(MaxPasswordLength);
    // Room for eight characters shows; a longer password scrolls.
    field->setMinimumWidth(
        field->fontMetrics().horizontalAdvance(QString(VisibleCharacters, QLatin1Char('*'))) +
        field->minimumSizeHint().width());
    field->setEchoMode(QLineEdit::Password);
    auto* style = new StarMaskStyle;
    style->setParent(field);
    field->setStyle(style);
    field->setBackgroundRole(QPalette::Button);
    return field;
}

QWidget* TfmPassword::buildKeyboard()
{
    auto* keyboard = new OnScreenKeyboard(this);
    for (QLineEdit* field : {m_mePassword, m_meNewPassword, m_meReenterNewPassword}) {
        keyboard->attach(field);
    }
    return keyboard;
}

void TfmPassword::FormActivate()
{
    if (m_entry.setting()) {
        setWindowTitle(QStringLiteral("Set Password"));
        m_mePassword->clear();
        showNewPasswordFields(true);
    } else {
        setWindowTitle(QStringLiteral("Enter Password"));
    }
    m_laPasswordCaption->setText(QStringLiteral("Enter ") + m_entry.kind() +
                                 QStringLiteral(" Password"));
    m_mePassword->setFocus();
}

void TfmPassword::showNewPasswordFields(bool shown)
{
    const std::array<QWidget*, 4> fields = {m_laNewPassword, m_meNewPassword,
                                            m_laReenterNewPassword, m_meReenterNewPassword};
    for (QWidget* field : fields) {
        field->setVisible(shown);
    }
}

void TfmPassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_mePassword->setFocus();
}

void TfmPassword::xpButton50Click()
{
    m_answer = false;
    const PasswordEntry::Answer answer = m_entry.confirm(
        m_mePassword->text(), m_meNewPassword->text(), m_meReenterNewPassword->text());
    if (!answer.message.isEmpty()) {
        ShowMessageBox(answer.message);
    }
    if (answer.close) {
        m_answer = answer.granted;
        accept();
    }
}

void TfmPassword::xpButton51Click()
{
    m_answer = false;
    reject();
}

void TfmPassword::done(int result)
{
    showNewPasswordFields(false);
    for (QLineEdit* field : {m_mePassword, m_meNewPassword, m_meReenterNewPassword}) {
        field->clear();
    }
    m_mePassword->setFocus();
    if (result != Accepted) {
        m_answer = false;
    }
    QDialog::done(result);
}

} // namespace kv
