#pragma once

// Working a real window as the operator does: finding its controls, typing,
// Tab and Enter, pressing buttons, picking in combo boxes, lists and grids.

#include <QString>
#include <QStringList>

class QAbstractButton;
class QAbstractItemView;
class QComboBox;
class QWidget;

namespace kvtest {

// The window's control with this object name; fails the test when it is missing.
QWidget& Control(QWidget& window, const QString& name);
// The window's control of type T with this object name; fails the test when
// there is none of that type.
template <typename T> T* ControlAs(QWidget& window, const QString& name);

// Sets or reads the text of an edit box or editable combo box by object name,
// as the program would see it (no typing, so no change handler runs).
void SetBoxText(QWidget& window, const QString& name, const QString& text);
QString BoxText(QWidget& window, const QString& name);
// The list items of a combo box.
QStringList ComboItems(QWidget& window, const QString& name);

// Gives the control the focus and types the text into it, key by key.
void TypeInto(QWidget& control, const QString& text);
// Clears what the box holds first (select all, Delete), then types.
void RetypeInto(QWidget& control, const QString& text);
void PressTab(QWidget& control);
void PressEnter(QWidget& control);

// The window's button whose object name is nameOrCaption, else whose caption
// (without its '&' marks) is; fails the test when there is none.
QAbstractButton* FindButton(QWidget& window, const QString& nameOrCaption);
// Presses that button with the mouse, as the operator does.
void ClickButton(QWidget& window, const QString& nameOrCaption);
// Presses the push button with this object name through its click() slot.
void Click(QWidget& window, const QString& name);

// Picks the combo box entry with this text; fails the test when there is none.
void PickInCombo(QComboBox& combo, const QString& text);
// Picks the entry by typing its name on the closed combo box, as the
// operator does; fails the test when the typing lands elsewhere.
void PickByTyping(QComboBox& combo, const QString& text);
// Clicks the first row of the list or grid whose cell in column starts with text;
// false (and a test failure) when no row does.
bool PickRow(QAbstractItemView& view, const QString& text, int column = 0);
// The texts of one column of a list or grid, top to bottom.
QStringList ColumnTexts(const QAbstractItemView& view, int column = 0);

// Reports a control of the wrong type (for ControlAs).
void ControlTypeMismatch(const QString& name);

template <typename T> T* ControlAs(QWidget& window, const QString& name)
{
    T* control = qobject_cast<T*>(&Control(window, name));
    if (control == nullptr) {
        ControlTypeMismatch(name);
    }
    return control;
}

} // namespace kvtest
