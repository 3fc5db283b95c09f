/*
 * Ten push buttons whose captions and tags are rewritten when the set switches between categories
 * 1-10 and 11-20. Each click lambda reads m_captions and m_tags at click time, so one connection
 * per button serves both sets.
 */
#include "category_buttons.h"

#include "config/settings.h"
#include "hotkey_window_layout.h"

#include <QPushButton>

namespace kv {

CategoryButtons::CategoryButtons(QWidget* parent) : QObject(parent)
{
    for (int i = 1; i <= Count; ++i) {
        auto* button = new QPushButton(parent);
        button->setObjectName(QStringLiteral("bt%1").arg(i));
        connect(button, &QPushButton::clicked, this,
                [this, i] { emit categoryChosen(m_captions[i - 1], m_tags[i - 1]); });
        m_buttons[i - 1] = button;
    }
    m_btSet = new QPushButton(parent);
    m_btSet->setObjectName(QStringLiteral("btSet"));
    showFirstSet();
}

void CategoryButtons::setCaption(int index, int category)
{
    m_tags[index - 1] = category;
    // The caption is stored as the settings hold it, while the button shows its LiteralCaption
    // form.
    m_captions[index - 1] = Settings.HotkeyCaption[category];
    m_buttons[index - 1]->setText(LiteralCaption(m_captions[index - 1]));
}

void CategoryButtons::showFirstSet()
{
    for (int i = 1; i <= Count; ++i) {
        setCaption(i, i);
    }
    m_btSet->setText(QStringLiteral("SET 2"));
}

void CategoryButtons::showSecondSet()
{
    for (int i = 1; i <= Count; ++i) {
        // Button 3 gets tag 13 and HotkeyCaption[13].
        setCaption(i, i + Count);
    }
    m_btSet->setText(QStringLiteral("SET 1"));
}

} // namespace kv
