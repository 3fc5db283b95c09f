#pragma once

#include "presenter.h"

namespace kv {

// Puts every message and question to the operator in a real modal window,
// above the window the operator is working in.
class WindowPresenter final : public Presenter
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
