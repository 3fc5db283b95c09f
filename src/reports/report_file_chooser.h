#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kv {

// Asks where to save a report file, starting from proposedPath. Empty when
// the operator gives up. Tests replace the question.
using ReportFileQuestion =
    std::function<QString(QWidget* parent, const QString& proposedPath, const QString& filter)>;
void SetReportFileQuestion(ReportFileQuestion question); // empty: the file dialog again

// The file to save to: the operator's choice, and for an existing file only
// once the operator has agreed to replace it. Empty when there is nothing to save.
QString ChooseReportFile(QWidget* parent, const QString& proposedName, const QString& filter);

} // namespace kv
