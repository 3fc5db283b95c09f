/*
 * Blocks every signal the combo box would emit while it handles losing keyboard focus.
 */
#include "register_combo.h"

#include <QSignalBlocker>

namespace kv {

RegisterCombo::RegisterCombo(QWidget* parent) : QComboBox(parent) {}

void RegisterCombo::focusOutEvent(QFocusEvent* event)
{
    const QSignalBlocker quiet(this);
    QComboBox::focusOutEvent(event);
}

} // namespace kv
