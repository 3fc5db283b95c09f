#pragma once

#include <QString>

class QWidget;

namespace kvtest {

// Saves a grab of the widget as <screenshot folder>/<name>.png and returns the path.
QString saveScreenshot(QWidget& widget, const QString& name);

} // namespace kvtest
