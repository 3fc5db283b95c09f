/*
 * The window presenter. showMessage and askQuestion write MessageWindowState and run a fresh
 * TfmErrorMess modally, which lays itself out from that state when shown, and askQuestion then
 * reads the answer it left. The other questions use Qt's stock dialogs parented to the active
 * window.
 */
#include "window_presenter.h"

#include "message_window.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace kv {

namespace {

QString askForFile(const FileQuestion& question, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(QApplication::activeWindow(), question.caption);
    dialog.setObjectName(question.dialogName);
    dialog.setAcceptMode(mode);
    // A save dialog accepts any name, while an open dialog accepts only an existing file.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    if (!question.askBeforeReplacing) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (!question.filter.isEmpty()) {
        dialog.setNameFilter(question.filter);
    }
    if (!question.folder.isEmpty()) {
        dialog.setDirectory(question.folder);
    }
    if (!question.proposedName.isEmpty()) {
        dialog.selectFile(question.proposedName);
    }
    // Cancelling or selecting nothing gives an empty string, which callers take as giving up.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace

void WindowPresenter::showMessage(const QString& message)
{
    MessageWindowState::message = message;
    // Two blanks give the "Error" title and a lone OK.
    MessageWindowState::mode = QStringLiteral("  ");
    TfmErrorMess window;
    window.exec();
}

bool WindowPresenter::askQuestion(const QString& message, const QString& mode)
{
    MessageWindowState::message = message;
    // The appended blank gives a one-character mode a blank second character. "Y" becomes "Y ", a
    // lone Yes under "Information". Only the first two characters are read.
    MessageWindowState::mode = mode + QLatin1Char(' ');
    TfmErrorMess window;
    window.exec();
    // Only the window's two buttons write answer.
    return MessageWindowState::answer;
}

bool WindowPresenter::confirm(const QString& message)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), message,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    // Any ending other than Yes, including closing the box, counts as no.
    return box.exec() == QMessageBox::Yes;
}

void WindowPresenter::showError(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), message, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

QString WindowPresenter::chooseFileToOpen(const FileQuestion& question)
{
    return askForFile(question, QFileDialog::AcceptOpen);
}

QString WindowPresenter::chooseFileToSave(const FileQuestion& question)
{
    return askForFile(question, QFileDialog::AcceptSave);
}

std::optional<QColor> WindowPresenter::chooseColor(const QString& dialogName)
{
    QColorDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(dialogName);
    // Cancelling gives no colour.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.selectedColor();
}

} // namespace kv
