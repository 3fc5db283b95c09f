#pragma once

#include <QString>
#include <memory>

namespace kv {

// Every question or message put to the operator goes through the current
// presenter. The default one shows the real windows; tests install one that
// records what was said and answers from a script.
class Presenter
{
public:
    virtual ~Presenter() = default;

    // The program's own message window with a single OK button.
    virtual void showMessage(const QString& message) = 0;
    // The program's own message window with two buttons; mode "YN" or "OC".
    virtual bool askQuestion(const QString& message, const QString& mode) = 0;
    // The platform's Yes/No dialog with an information icon.
    virtual bool confirm(const QString& message) = 0;
    // The platform's error dialog with one OK button.
    virtual void showError(const QString& message) = 0;
};

Presenter& CurrentPresenter();
// Installs a presenter; nullptr restores the default one.
void SetPresenter(std::unique_ptr<Presenter> presenter);

void ShowMessageBox(const QString& message);
bool AskQuestion(const QString& message, const QString& mode);

} // namespace kv
