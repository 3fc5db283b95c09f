/*
 * Drives Qt widgets the way an operator would and reports misuse as non-fatal gtest failures
 * rather than crashing. Controls are found by object name through findChild. The text setters act
 * on a QComboBox or QLineEdit directly with its signals blocked, while the typing helpers send
 * QTest key events, going to the inner line edit of an editable combo box. Button, combo and row
 * pickers either simulate a mouse click or call the widget's own slot or signal.
 */
#include "support/window_input.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTest>
#include <gtest/gtest.h>

namespace kvtest {

// A missing control records a failure and returns the window itself, so the caller still gets a
// reference and the test goes on to report further problems.
QWidget& Control(QWidget& window, const QString& name)
{
    auto* control = window.findChild<QWidget*>(name);
    if (!control) {
        ADD_FAILURE() << "no control " << name.toStdString();
        return window;
    }
    return *control;
}

void ControlTypeMismatch(const QString& name)
{
    ADD_FAILURE() << "control " << name.toStdString() << " is not of the type asked for";
}

void SetBoxText(QWidget& window, const QString& name, const QString& text)
{
    QWidget& control = Control(window, name);
    // The blocker keeps signals such as textChanged from reaching the program's handlers while the
    // text is set.
    const QSignalBlocker silent(control);
    if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        combo->setEditText(text);
    } else if (auto* box = qobject_cast<QLineEdit*>(&control)) {
        box->setText(text);
    } else {
        ADD_FAILURE() << name.toStdString() << " is not a box";
    }
}

QString BoxText(QWidget& window, const QString& name)
{
    QWidget& control = Control(window, name);
    if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        return combo->currentText();
    }
    if (auto* box = qobject_cast<QLineEdit*>(&control)) {
        return box->text();
    }
    ADD_FAILURE() << name.toStdString() << " is not a box";
    return {};
}

QStringList ComboItems(QWidget& window, const QString& name)
{
    QStringList items;
    // A missing control or one that is not a combo box gives an empty list; only a missing one
    // records a failure, through Control.
    if (auto* combo = qobject_cast<QComboBox*>(&Control(window, name))) {
        for (int i = 0; i < combo->count(); ++i) {
            items.append(combo->itemText(i));
        }
    }
    return items;
}

namespace {

// An editable combo box takes typing in its line edit.
QWidget& typingTarget(QWidget& control)
{
    // A non-editable combo box has no line edit, so keys go to the combo box itself.
    if (auto* combo = qobject_cast<QComboBox*>(&control); combo && combo->lineEdit()) {
        return *combo->lineEdit();
    }
    return control;
}

} // namespace

void TypeInto(QWidget& control, const QString& text)
{
    QWidget& target = typingTarget(control);
    target.setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(&target, text);
}

void RetypeInto(QWidget& control, const QString& text)
{
    QWidget& target = typingTarget(control);
    target.setFocus(Qt::OtherFocusReason);
    // Only a line edit that holds text is cleared; any other target gets the new text typed after
    // what it already holds.
    if (auto* box = qobject_cast<QLineEdit*>(&target); box && !box->text().isEmpty()) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
    }
    TypeInto(target, text);
}

void PressTab(QWidget& control)
{
    QTest::keyClick(&typingTarget(control), Qt::Key_Tab);
}

void PressEnter(QWidget& control)
{
    QTest::keyClick(&typingTarget(control), Qt::Key_Return);
}

QAbstractButton* FindButton(QWidget& window, const QString& nameOrCaption)
{
    // The object name wins over the caption: a button named X is chosen even if another button is
    // captioned X.
    if (auto* named = window.findChild<QAbstractButton*>(nameOrCaption)) {
        return named;
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        // The copy keeps remove() off the button's own text; a caption of "&Save" matches "Save".
        if (QString(button->text()).remove(QLatin1Char('&')) == nameOrCaption) {
            return button;
        }
    }
    ADD_FAILURE() << "no button named or captioned " << nameOrCaption.toStdString();
    return nullptr;
}

void ClickButton(QWidget& window, const QString& nameOrCaption)
{
    if (QAbstractButton* button = FindButton(window, nameOrCaption)) {
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

void Click(QWidget& window, const QString& name)
{
    auto* button = qobject_cast<QAbstractButton*>(&Control(window, name));
    // On failure ASSERT_NE returns from this void function and records the failure, without
    // stopping the rest of the test.
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
}

void PickInCombo(QComboBox& combo, const QString& text)
{
    // findText matches whole, case-sensitive text by default, so a prefix of an entry is not
    // found.
    const int index = combo.findText(text);
    ASSERT_GE(index, 0) << "no entry " << text.toStdString() << " in "
                        << combo.objectName().toStdString();
    // What a pick in the drop-down list does: the index and its signals.
    combo.setCurrentIndex(index);
    // setCurrentIndex emits currentIndexChanged only; activated is what an operator's pick adds,
    // so handlers connected to it run too.
    emit combo.activated(index);
}

void PickByTyping(QComboBox& combo, const QString& text)
{
    combo.setFocus(Qt::OtherFocusReason);
    // An empty search ends the one typed before, as a pause in typing would.
    combo.view()->keyboardSearch(QString());
    QTest::keyClicks(&combo, text);
    // Checks that the keyboard search landed on the entry with exactly this text, not merely one
    // it starts with.
    EXPECT_EQ(combo.currentText(), text);
}

bool PickRow(QAbstractItemView& view, const QString& text, int column)
{
    const QAbstractItemModel* model = view.model();
    // A view with no model is treated as having no rows.
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, column);
        // This is a prefix match and the first row wins: with rows "Apple" and "Applesauce", the
        // text "App" clicks "Apple".
        if (index.data().toString().startsWith(text)) {
            // Scrolling first brings the row into view, so visualRect gives a spot inside the
            // viewport and the click lands on the row.
            view.scrollTo(index);
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
            return true;
        }
    }
    ADD_FAILURE() << "no row starting with " << text.toStdString() << " in "
                  << view.objectName().toStdString();
    return false;
}

QStringList ColumnTexts(const QAbstractItemView& view, int column)
{
    QStringList texts;
    const QAbstractItemModel* model = view.model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        // data() without a role reads Qt::DisplayRole, the text the cell shows.
        texts.append(model->index(row, column).data().toString());
    }
    return texts;
}

} // namespace kvtest
