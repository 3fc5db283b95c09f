/*
 * Answers every platform request without waiting for anyone. Each request prints a kind label and
 * its text to standard error; questions return No, and file and colour choices return nothing, as
 * a cancelled dialog would.
 */
#include "console_platform.h"

#include <QTextStream>

namespace kv {

namespace {
void print(const QString& kind, const QString& text)
{
    QTextStream err(stderr);
    err << kind << ": " << text << '\n';
    // Flushed at once, so each line is out before the caller goes on.
    err.flush();
}
} // namespace

void ConsolePlatform::showMessage(const QString& message)
{
    print(QStringLiteral("Message"), message);
}

bool ConsolePlatform::askQuestion(const QString& message, const QString&)
{
    print(QStringLiteral("Question (answered No)"), message);
    return false;
}

bool ConsolePlatform::confirm(const QString& message)
{
    print(QStringLiteral("Question (answered No)"), message);
    return false;
}

void ConsolePlatform::showError(const QString& message)
{
    print(QStringLiteral("Error"), message);
}

QString ConsolePlatform::chooseFileToOpen(const FileQuestion& question)
{
    // The filter is printed as the only text the question carries; the empty path means no file
    // was chosen.
    print(QStringLiteral("File choice (given up)"), question.filter);
    return {};
}

QString ConsolePlatform::chooseFileToSave(const FileQuestion& question)
{
    print(QStringLiteral("File choice (given up)"), question.proposedName);
    return {};
}

std::optional<QColor> ConsolePlatform::chooseColor(const QString& dialogName)
{
    print(QStringLiteral("Colour choice (given up)"), dialogName);
    return std::nullopt;
}

bool UnattendedStart()
{
    // Any non-empty value of the variable counts; unset and empty both mean a normal start.
    return !qEnvironmentVariableIsEmpty("KELVAMORAN_EXIT_AFTER_START");
}

} // namespace kv
