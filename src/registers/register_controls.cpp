/*
 * Builds the widgets and layouts the register windows share, and wraps their button handlers so
 * errors reach the message box. A grid is tied to one shared query: refusals from its model go to
 * the message box, and each reset of the model fits the columns again. RunRegisterEdit puts the
 * access check inside RunRegisterAction, so a throw from the check and a throw from the change are
 * shown in the same way.
 */
#include "register_controls.h"

#include "core/errors.h"
#include "db/query_builders.h"
#include "db/query_model.h"
#include "db/sql_query.h"
#include "ui/access_gate.h"
#include "ui/editable_combo.h"
#include "ui/presenter.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kv {

namespace {

// The largest width a grid column gets. resizeColumnsToContents stops here, so one long text
// cannot push the other columns out of view.
constexpr int WidestGridColumn = 280;

} // namespace

QTableView* MakeRegisterGrid(SqlQuery& query, const QString& objectName, QWidget* parent)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(objectName);
    QueryModel* model = query.model();
    // Shown the way any escaped error is: in the message window.
    model->setRefusalReporter([](const QString& message) { ShowMessageBox(message); });
    grid->setModel(model);
    // Double-click, F2, typing or clicking a selected cell all start an in-place edit of that
    // cell.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid->setAlternatingRowColors(true);
    // Rows are 6 pixels taller than the font, so a font 14 pixels high gives rows 20 pixels high.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setMaximumSectionSize(WidestGridColumn);
    grid->resizeColumnsToContents();
    // Every re-select resets the model; the columns then fit the new rows.
    QObject::connect(model, &QAbstractItemModel::modelReset, grid,
                     &QTableView::resizeColumnsToContents);
    return grid;
}

QPushButton* MakeRegisterButton(const QString& caption, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    // In a QDialog, a push button is auto-default unless told otherwise, so a focused button would
    // take the Enter key.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setMinimumSize(96, 40);
    return button;
}

QLineEdit* MakeRegisterBox(const QString& objectName, int maxLength, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(objectName);
    // Zero or a negative length sets no limit, and QLineEdit keeps its own default maximum.
    if (maxLength > 0) {
        box->setMaxLength(maxLength);
    }
    return box;
}

QComboBox* MakeRegisterCombo(const QString& objectName, int maxLength, QWidget* parent)
{
    auto* combo = new EditableCombo(parent);
    combo->setObjectName(objectName);
    combo->setMaxVisibleItems(20);
    // The box is sized for 24 characters whatever the items hold, so a long list entry does not
    // widen the window.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(24);
    if (maxLength > 0) {
        combo->lineEdit()->setMaxLength(maxLength);
    }
    return combo;
}

void AddLabelledBox(QGridLayout& layout, const QString& caption, const QString& labelName,
                    QWidget* box)
{
    // Each call adds a row after the ones already in the layout, so the order of calls is the
    // order on screen.
    const int row = layout.rowCount();
    auto* label = new QLabel(caption, box->parentWidget());
    label->setObjectName(labelName);
    // The label belongs to the box's parent, and a mnemonic in its caption moves focus to the box.
    label->setBuddy(box);
    layout.addWidget(label, row, 0);
    layout.addWidget(box, row, 1);
}

void FillComboFromQuery(QComboBox& combo, SqlQuery& query, const QString& table,
                        const QString& column, const QString& filterColumn,
                        const QString& filterPattern)
{
    // Clearing first makes the query's values replace the list instead of adding to it.
    combo.clear();
    combo.addItems(ComboValuesFromQuery(query, table, column, filterColumn, filterPattern));
}

void LayOutRegisterWindow(QWidget& window, QGridLayout* boxes,
                          std::initializer_list<QPushButton*> buttons, QTableView* grid)
{
    auto* buttonColumn = new QVBoxLayout;
    for (QPushButton* button : buttons) {
        buttonColumn->addWidget(button);
    }
    // The stretch keeps the buttons packed at the top of their column.
    buttonColumn->addStretch();

    auto* top = new QHBoxLayout;
    // Stretch 1 gives the boxes the spare width. The grid added below takes the spare height.
    top->addLayout(boxes, 1);
    top->addSpacing(24);
    top->addLayout(buttonColumn);
    // Passing the window installs this as its layout, so the window must not have one yet.
    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(top);
    layout->addWidget(grid, 1);
}

void RunRegisterEdit(QWidget* window, const std::function<void()>& action)
{
    // The access request runs inside the catch, so an exception from it is shown like one from the
    // action. Without a grant the action is skipped, and this code shows nothing.
    RunRegisterAction([&] {
        if (const std::unique_ptr<AccessGrant> grant =
                RequestAccess(GuardedAction::EditRegisters, window)) {
            // The grant object lives until the action returns.
            action();
        }
    });
}

void RunRegisterAction(const std::function<void()>& action)
{
    // Only exceptions derived from std::exception are caught and shown; any other kind leaves this
    // function.
    try {
        action();
    } catch (const std::exception& error) {
        ShowMessageBox(ExceptionText(error));
    }
}

} // namespace kv
