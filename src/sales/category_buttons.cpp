#include "category_buttons.h"

#include "config/settings.h"

#include <QPushButton>

namespace kv {

CategoryButtons::CategoryButtons(QWidget* parent) : QObject(parent)
{
    for (int i = 1; i <= Count; ++i) {
        auto* button = new QPushButton(parent);
        button->setObjectName(QStringLiteral("bt%1").arg(i));
        connect(button, &QPushButton::clicked, this,
                [this, i] { emit categoryChosen(m_buttons[i - 1]->text(), m_tags[i - 1]); });
        m_buttons[i - 1] = button;
    }
    m_btSet = new QPushButton(parent);
    m_btSet->setObjectName(QStringLiteral("btSet"));
    showFirstSet();
}

void CategoryButtons::showFirstSet()
{
    for (int i = 1; i <= Count; ++i) {
        m_tags[i - 1] = i;
        m_buttons[i - 1]->setText(Settings.HotkeyCaption[i]);
    }
    m_btSet->setText(QStringLiteral("SET 2"));
}

void CategoryButtons::showSecondSet()
{
    for (int i = 1; i <= Count; ++i) {
        m_tags[i - 1] = i + Count;
        m_buttons[i - 1]->setText(Settings.HotkeyCaption[i + Count]);
    }
    m_btSet->setText(QStringLiteral("SET 1"));
}

} // namespace kv
