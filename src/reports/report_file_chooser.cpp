#include "report_file_chooser.h"

#include "ui/presenter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace kv {

namespace {

QString askWithFileDialog(QWidget* parent, const QString& proposedPath, const QString& filter)
{
    // Replacing a file is asked below, in the program's own words.
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save Report"), proposedPath, filter,
                                        nullptr, QFileDialog::DontConfirmOverwrite);
}

ReportFileQuestion& question()
{
    static ReportFileQuestion current = askWithFileDialog;
    return current;
}

} // namespace

void SetReportFileQuestion(ReportFileQuestion replacement)
{
    question() = replacement ? std::move(replacement) : ReportFileQuestion(askWithFileDialog);
}

QString ChooseReportFile(QWidget* parent, const QString& proposedName, const QString& filter)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = question()(parent, QDir(folder).filePath(proposedName), filter);
    if (path.isEmpty()) {
        return {};
    }
    if (QFileInfo::exists(path) &&
        !AskQuestion(
            QStringLiteral("%1 already exists.\nReplace it?").arg(QDir::toNativeSeparators(path)),
            QStringLiteral("YN"))) {
        return {};
    }
    return path;
}

} // namespace kv
