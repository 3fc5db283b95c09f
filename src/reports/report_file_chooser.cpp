/*
 * Asks the operator for a file through the current presenter's save dialog, then asks in the
 * program's own words before replacing an existing file. ChooseReportFile only fills in the
 * caption, the documents folder, the proposed name and the filter.
 */
#include "report_file_chooser.h"

#include "ui/presenter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kv {

QString ChooseReportFile(const QString& proposedName, const QString& filter)
{
    FileQuestion question;
    question.caption = QStringLiteral("Save Report");
    question.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    question.proposedName = proposedName;
    question.filter = filter;
    return ChooseFileToWrite(question);
}

QString ChooseFileToWrite(FileQuestion question)
{
    // Replacing a file is asked below, in the program's own words.
    question.askBeforeReplacing = false;
    const QString path = CurrentPresenter().chooseFileToSave(question);
    // When the dialog gives an empty path, an empty path is returned and no replacement question
    // is asked.
    if (path.isEmpty()) {
        return {};
    }
    // Declining to replace gives the same empty result as cancelling the dialog.
    if (QFileInfo::exists(path) &&
        !AskQuestion(
            QStringLiteral("%1 already exists.\nReplace it?").arg(QDir::toNativeSeparators(path)),
            QStringLiteral("YN"))) {
        return {};
    }
    return path;
}

} // namespace kv
