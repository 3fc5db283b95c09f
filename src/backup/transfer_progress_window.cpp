/*
 * Shows progress for a backup or restore for as long as the object lives. The constructor sets the
 * wait cursor and prepares a window-modal progress dialog. The destructor closes the dialog and
 * restores the cursor. callback hands the work a function that updates the dialog and says whether
 * to go on.
 */
#include "transfer_progress_window.h"

#include <QApplication>
#include <QProgressDialog>

namespace kv {

TransferProgressWindow::TransferProgressWindow(QWidget* owner, const QString& title)
    : m_dialog(std::make_unique<QProgressDialog>(owner))
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_dialog->setObjectName(QStringLiteral("TransferProgress"));
    m_dialog->setWindowTitle(title);
    m_dialog->setWindowModality(Qt::WindowModal);
    // The dialog appears only if the work looks set to take longer than 700 ms.
    m_dialog->setMinimumDuration(700);
    // Auto-close and auto-reset are off, so reaching the maximum between tables neither hides nor
    // rewinds the dialog.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setRange(0, 1000);
    m_dialog->setValue(0);
}

TransferProgressWindow::~TransferProgressWindow()
{
    m_dialog->close();
    QApplication::restoreOverrideCursor();
}

ProgressCallback TransferProgressWindow::callback()
{
    // The callback captures this, so it must not be called after the window is destroyed.
    return [this](const TransferProgress& progress) { return update(progress); };
}

bool TransferProgressWindow::update(const TransferProgress& progress)
{
    m_dialog->setLabelText(QStringLiteral("%1 (table %2 of %3): %4 rows")
                               .arg(progress.table)
                               .arg(progress.tableIndex + 1)
                               .arg(progress.tableCount)
                               .arg(progress.rows));
    const double share = progress.total > 0
                             ? std::min(1.0, static_cast<double>(progress.done) / progress.total)
                             : 0.0;
    // Whole tables count equally; the current one by its share.
    const double overall = (progress.tableIndex + share) / std::max(1, progress.tableCount);
    m_dialog->setValue(static_cast<int>(overall * 1000));
    // Processing events lets the dialog repaint and handle a Cancel click while the work runs on
    // this thread.
    QApplication::processEvents();
    return !m_dialog->wasCanceled();
}

} // namespace kv
