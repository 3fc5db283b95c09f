#pragma once

#include "ui/presenter.h"

namespace kv {

// Operator messages of the set-up on standard error; questions are answered No.
class MonitorPresenter final : public Presenter
{
public:
    void showMessage(const QString& message) override;
    bool askQuestion(const QString& message, const QString& mode) override;
    bool confirm(const QString& message) override;
    void showError(const QString& message) override;
};

} // namespace kv
