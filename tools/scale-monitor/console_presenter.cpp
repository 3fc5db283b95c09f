/*
 * Prints presenter output on standard error, each line labelled with its kind and flushed at once.
 * Both question methods print the text as a Question and answer false; the mode argument is
 * ignored.
 */
#include "console_presenter.h"

#include <cstdio>

namespace kv {

namespace {
void print(const char* kind, const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", kind, message.toLocal8Bit().constData());
    std::fflush(stderr);
}
} // namespace

void ConsolePresenter::showMessage(const QString& message)
{
    print("Message", message);
}

bool ConsolePresenter::askQuestion(const QString& message, const QString&)
{
    print("Question", message);
    return false;
}

bool ConsolePresenter::confirm(const QString& message)
{
    print("Question", message);
    return false;
}

void ConsolePresenter::showError(const QString& message)
{
    print("Error", message);
}

} // namespace kv
