#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kvtest {

// Saves a grab of the widget as <screenshot folder>/<name>.png and returns the path.
QString saveScreenshot(QWidget& widget, const QString& name);

// What a screenshot of the window shows in words: its title, the menu bar's
// menus, and the text of every label, button, box and combo box shown inside
// the window's area (buttons without their '&' marks), in sorted order.
QStringList VisibleTexts(QWidget& window);

} // namespace kvtest
