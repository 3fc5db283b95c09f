/*
 * Implements the presenter for the console. Each message, question and choice request is printed
 * on standard error under a label and flushed at once; no answer is ever taken from the user.
 */
#include "monitor_presenter.h"

#include <cstdio>

namespace kv {

namespace {
void print(const char* kind, const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", kind, message.toLocal8Bit().constData());
    std::fflush(stderr);
}
} // namespace

void MonitorPresenter::showMessage(const QString& message)
{
    print("Message", message);
}

bool MonitorPresenter::askQuestion(const QString& message, const QString&)
{
    print("Question", message);
    return false;
}

bool MonitorPresenter::confirm(const QString& message)
{
    print("Question", message);
    return false;
}

void MonitorPresenter::showError(const QString& message)
{
    print("Error", message);
}

// The filter is printed so that the log shows what kind of file was wanted; an empty name is
// returned.
QString MonitorPresenter::chooseFileToOpen(const FileQuestion& question)
{
    print("File choice (given up)", question.filter);
    return {};
}

// The proposed name is printed in place of asking, and an empty name is returned.
QString MonitorPresenter::chooseFileToSave(const FileQuestion& question)
{
    print("File choice (given up)", question.proposedName);
    return {};
}

// nullopt tells the caller that no colour was chosen.
std::optional<QColor> MonitorPresenter::chooseColor(const QString& dialogName)
{
    print("Colour choice (given up)", dialogName);
    return std::nullopt;
}

} // namespace kv
