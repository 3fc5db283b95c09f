#include "editable_combo.h"

#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kv {

EditableCombo::EditableCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // An inline completion would put the rest of an existing key into the box,
    // where Tab keeps it: a new key beginning like an old one could not be typed.
    QCompleter* completion = completer();
    completion->setCompletionMode(QCompleter::PopupCompletion);
    completion->setCaseSensitivity(Qt::CaseSensitive);
}

void EditableCombo::focusOutEvent(QFocusEvent* event)
{
    const QSignalBlocker quiet(this);
    QComboBox::focusOutEvent(event);
}

} // namespace kv
