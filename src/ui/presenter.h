#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace kv {

// A file the operator is asked to pick.
struct FileQuestion
{
    QString dialogName;   // object name of the dialog that asks
    QString caption;      // empty for the platform's own
    QString folder;       // where the dialog opens; empty for the platform's choice
    QString proposedName; // typed in advance
    QString filter;       // "*.bak", "CSV files (*.csv)"
    // A save dialog asks before replacing an existing file; off where the
    // caller asks in the program's own words.
    bool askBeforeReplacing = true;
};

// The operator's part of the platform: every message, question and choice
// put to the operator. The real one shows windows; tests answer from a script.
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
    // The file chosen, empty when the operator gives up.
    virtual QString chooseFileToOpen(const FileQuestion& question) = 0;
    virtual QString chooseFileToSave(const FileQuestion& question) = 0;
    // The colour chosen, none when the operator gives up.
    virtual std::optional<QColor> chooseColor(const QString& dialogName) = 0;
};

// The installed platform's presenter; real windows while none is installed.
Presenter& CurrentPresenter();
// The platform's installation calls this, and a tool without printers that
// installs only an operator's part; nullptr for the real windows.
void InstallPresenter(Presenter* presenter);

void ShowMessageBox(const QString& message);
bool AskQuestion(const QString& message, const QString& mode);

} // namespace kv
