#pragma once

#include <QString>

namespace kv {

struct FileQuestion;

// The file the question chooses, and for an existing file only once the
// operator has agreed, in the program's own words, to replace it. Empty when
// there is nothing to write.
QString ChooseFileToWrite(FileQuestion question);

// The file to save a report to: the operator's choice, starting in the
// documents folder with proposedName, and for an existing file only once the
// operator has agreed to replace it. Empty when there is nothing to save.
QString ChooseReportFile(const QString& proposedName, const QString& filter);

} // namespace kv
