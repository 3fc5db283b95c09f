/*
 * Pairs each radio button with a value in one exclusive group. show checks the first button whose
 * value matches, and value returns the value of the first checked button. With duplicate values
 * only the first button is ever checked by show, and an empty optional changes nothing.
 */
#include "radio_choice.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace kv {

RadioChoice::RadioChoice(QObject* parent) : QObject(parent), m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
}

QRadioButton* RadioChoice::add(const QString& caption, const QString& value,
                               const QString& objectName, QWidget* parent)
{
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(objectName);
    m_group->addButton(button);
    m_buttons.emplace_back(button, value);
    return button;
}

void RadioChoice::show(const std::optional<QString>& value)
{
    if (!value) {
        return;
    }
    for (const auto& [button, stands] : m_buttons) {
        if (stands == *value) {
            button->setChecked(true);
            return;
        }
    }
}

std::optional<QString> RadioChoice::value() const
{
    for (const auto& [button, stands] : m_buttons) {
        if (button->isChecked()) {
            return stands;
        }
    }
    return std::nullopt;
}

} // namespace kv
