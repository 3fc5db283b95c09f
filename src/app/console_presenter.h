#pragma once

#include "ui/presenter.h"

namespace kv {

// For unattended starts (tools, benchmarks): messages go to standard error and
// every question is answered No, so nothing waits for an operator.
class ConsolePresenter final : public Presenter
{
public:
    void showMessage(const QString& message) override;
    bool askQuestion(const QString& message, const QString& mode) override;
    bool confirm(const QString& message) override;
    void showError(const QString& message) override;
};

// True when the program was started to exit as soon as its window is up.
bool UnattendedStart();

} // namespace kv
