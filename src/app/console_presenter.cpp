/*
 * Implements the presenter for runs without an operator: every message, question and error is
 * printed to standard error with a kind label, and both kinds of question return No.
 */
#include "console_presenter.h"

#include <QTextStream>

namespace kv {

namespace {
void print(const QString& kind, const QString& text)
{
    QTextStream err(stderr);
    err << kind << ": " << text << '\n';
    err.flush();
}
} // namespace

void ConsolePresenter::showMessage(const QString& message)
{
    print(QStringLiteral("Message"), message);
}

bool ConsolePresenter::askQuestion(const QString& message, const QString&)
{
    print(QStringLiteral("Question (answered No)"), message);
    return false;
}

bool ConsolePresenter::confirm(const QString& message)
{
    print(QStringLiteral("Question (answered No)"), message);
    return false;
}

void ConsolePresenter::showError(const QString& message)
{
    print(QStringLiteral("Error"), message);
}

bool UnattendedStart()
{
    // Any non-empty value counts; an empty value is treated like an unset one.
    return !qEnvironmentVariableIsEmpty("KELVAMORAN_EXIT_AFTER_START");
}

} // namespace kv
