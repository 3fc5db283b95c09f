#pragma once

#include <QString>
#include <initializer_list>

class QDialog;
class QPushButton;
class QWidget;

namespace kv {

class CategoryButtons;
class HotkeyGrid;

// A caption for a button, shown as it is written: "&" is a character there,
// not the mark of a shortcut key.
QString LiteralCaption(const QString& caption);

// The factor from the 640 x 480 design to the window's screen: the screen's
// height over 480 (ScreenScale), made smaller where the screen is narrower than
// 4:3 (1280 x 1024), so the three columns of keys and the buttons fit its width.
double HotkeyScale(const QWidget& window);

// A button of the row under the category buttons, two columns wide from column.
struct HotkeyRowButton
{
    QPushButton* button;
    int column;
};

// The layout both hotkey windows share: the keys at the top left, the ten category
// buttons in a row below them, then "SET" and the window's own buttons. Every button
// of the window gets a bold face of pointSize (scaled as the keys are), touch height
// and no default-button behaviour, so Enter never presses one by surprise. The
// buttons share the width of the keys and never widen the window.
void LayOutHotkeyWindow(QDialog& window, HotkeyGrid& keys, CategoryButtons& categories,
                        std::initializer_list<HotkeyRowButton> rowButtons, double pointSize);

} // namespace kv
