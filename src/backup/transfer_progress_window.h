#pragma once

#include "db/transfer_progress.h"

#include <QObject>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

namespace kv {

// The hourglass and a progress window with a Cancel button for the length of
// a backup or restore. The window appears only when the work takes a while.
class TransferProgressWindow final : public QObject
{
    Q_OBJECT
public:
    TransferProgressWindow(QWidget* owner, const QString& title);
    ~TransferProgressWindow() override;

    // The callback the backup or restore reports to; false once Cancel was pressed.
    ProgressCallback callback();

private:
    bool update(const TransferProgress& progress);

    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace kv
