#pragma once

#include <initializer_list>

class QDialog;
class QPushButton;

namespace kv {

class CategoryButtons;
class HotkeyGrid;

// A button of the row under the category buttons, two columns wide from column.
struct HotkeyRowButton
{
    QPushButton* button;
    int column;
};

// The layout both hotkey windows share: the keys at the top left, the ten category
// buttons in a row below them, then "SET" and the window's own buttons. Every button
// of the window gets a bold face of pointSize (scaled to the screen), touch height
// and no default-button behaviour, so Enter never presses one by surprise.
void LayOutHotkeyWindow(QDialog& window, HotkeyGrid& keys, CategoryButtons& categories,
                        std::initializer_list<HotkeyRowButton> rowButtons, double pointSize);

} // namespace kv
