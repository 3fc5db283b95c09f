#pragma once

#include "reports/desktop_platform.h"

namespace kv {

// For runs without an operator (scheduled commands, tools, benchmarks):
// messages go to standard error, every question is answered No and every
// choice given up, so nothing waits for an operator. Printers and the clock
// are the desktop's.
class ConsolePlatform final : public DesktopPlatform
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

// True when the program was started to exit as soon as its window is up.
bool UnattendedStart();

} // namespace kv
