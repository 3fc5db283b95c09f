#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace kv {

class SqlQuery;

// Building blocks the three register windows share.

// A grid over one of the shared queries; cells are edited in place and a
// value the server refuses is reported by the query's model.
QTableView* MakeRegisterGrid(SqlQuery& query, const QString& objectName, QWidget* parent);

// A button that never becomes the window's default, so Enter in a box does
// not press Save.
QPushButton* MakeRegisterButton(const QString& caption, const QString& objectName, QWidget* parent);

// An edit box taking at most maxLength characters (0: no limit).
QLineEdit* MakeRegisterBox(const QString& objectName, int maxLength, QWidget* parent);

// An editable combo box (EditableCombo) whose list the window fills.
QComboBox* MakeRegisterCombo(const QString& objectName, int maxLength, QWidget* parent);

// Adds "caption" in column 0 and the box in column 1 of the next row.
void AddLabelledBox(QGridLayout& layout, const QString& caption, const QString& labelName,
                    QWidget* box);

// Replaces the combo box's items with ComboValuesFromQuery.
void FillComboFromQuery(QComboBox& combo, SqlQuery& query, const QString& table,
                        const QString& column, const QString& filterColumn,
                        const QString& filterPattern);

// Places the labelled boxes beside the buttons, with the grid filling the rest.
void LayOutRegisterWindow(QWidget& window, QGridLayout* boxes,
                          std::initializer_list<QPushButton*> buttons, QTableView* grid);

// Runs a handler; an error is shown the way the program's default error
// display does and the window stays open.
void RunRegisterAction(const std::function<void()>& action);
// The same for a change to a register, which only those who may change the
// registers make.
void RunRegisterEdit(QWidget* window, const std::function<void()>& action);

} // namespace kv
