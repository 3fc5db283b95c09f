/*
 * Helps UI tests capture what a window shows. saveScreenshot writes a widget's rendering to a PNG
 * file. VisibleTexts gathers the window title, the texts of labels, buttons, line edits and combo
 * boxes that lie within the window, and the visible menu titles. It sorts the list, so tests can
 * compare it without depending on widget order.
 */
#include "screenshots.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QWidget>

namespace kvtest {

QString saveScreenshot(QWidget& widget, const QString& name)
{
    // The folder defaults to screenshots under the working directory, and mkpath creates it when
    // needed. The function returns the file's path, which is the name plus .png.
    QString folder = qEnvironmentVariable("KELVAMORAN_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots"));
    }
    QDir().mkpath(folder);
    const QString path = QDir(folder).absoluteFilePath(name + QStringLiteral(".png"));
    widget.grab().save(path);
    return path;
}

namespace {

// The text the control shows, empty for other widgets.
QString shownText(const QWidget& control)
{
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        // & marks a mnemonic in button text, so removing it gives the text as displayed; for
        // example, &Save becomes Save.
        return QString(button->text()).remove(QLatin1Char('&'));
    }
    if (const auto* box = qobject_cast<const QLineEdit*>(&control)) {
        return box->text();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(&control)) {
        return combo->currentText();
    }
    return {};
}

// Whether the control is shown and lies inside the window's area.
bool inPicture(QWidget& window, const QWidget& control)
{
    // isVisibleTo is relative to the window, so the check holds even while the window itself is
    // not shown.
    if (!control.isVisibleTo(&window)) {
        return false;
    }
    // A control counts when any part of its rectangle, mapped into window coordinates, overlaps
    // the window's own rectangle.
    const QRect place(control.mapTo(&window, QPoint(0, 0)), control.size());
    return window.rect().intersects(place);
}

} // namespace

QStringList VisibleTexts(QWidget& window)
{
    // The title is always included, even when it is empty; the final sort puts it in order with
    // the rest.
    QStringList texts{window.windowTitle()};
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (qobject_cast<const QLineEdit*>(control) &&
            qobject_cast<const QComboBox*>(control->parentWidget())) {
            continue; // the combo box's own edit: its text is the combo box's
        }
        const QString text = shownText(*control);
        if (!text.isEmpty() && inPicture(window, *control)) {
            texts << text;
        }
    }
    // Only the first menu bar found is read. Menu titles lose their & in the same way button texts
    // do.
    if (const auto* bar = window.findChild<QMenuBar*>(); bar && bar->isVisibleTo(&window)) {
        for (const QAction* menu : bar->actions()) {
            if (menu->isVisible() && !menu->text().isEmpty()) {
                texts << QString(menu->text()).remove(QLatin1Char('&'));
            }
        }
    }
    texts.sort();
    return texts;
}

} // namespace kvtest
