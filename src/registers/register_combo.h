#pragma once

#include <QComboBox>

namespace kv {

// The editable combo box of the register windows. Leaving the box is not a
// pick: a plain QComboBox reports "activated" when its text matches an item on
// focus loss, which would refill the other boxes over what the operator typed.
// Only choosing from the list (mouse, arrow keys, Enter) counts as a pick.
class RegisterCombo final : public QComboBox
{
    Q_OBJECT
public:
    explicit RegisterCombo(QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace kv
