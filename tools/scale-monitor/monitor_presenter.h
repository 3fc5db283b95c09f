#pragma once

#include "ui/presenter.h"

namespace kv {

// Operator messages of the set-up on standard error; questions are answered No
// and choices given up.
class MonitorPresenter final : public Presenter
{
public:
    void showMessage(const QString& message) override;
    bool askQuestion(const QString& message, const QString& mode) override;
    bool confirm(const QString& message) override;
    void showError(const QString& message) override;
    QString chooseFileToOpen(const FileQuestion& question) override;
    QString chooseFileToSave(const FileQuestion& question) override;
    std::optional<QColor> chooseColor(const QString& dialogName) override;
};

} // namespace kv
