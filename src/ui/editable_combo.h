#pragma once

#include <QComboBox>

namespace kv {

// The program's editable combo box. What the operator types stays as typed:
// completion offers the matching items in a popup and only an explicit pick
// (mouse, arrow keys then Enter) takes one, so Tab or leaving the box never
// changes the text. A plain QComboBox also reports "activated" when its text
// matches an item on focus loss; here leaving the box is not a pick.
// Matching is case-sensitive and Enter never adds to the list.
class EditableCombo final : public QComboBox
{
    Q_OBJECT
public:
    explicit EditableCombo(QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace kv
