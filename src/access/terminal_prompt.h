#pragma once

#include <QString>
#include <optional>

namespace kv {

// Writes text to a terminal (or any descriptor) whole.
void SayOnTerminal(int terminal, const QString& text);

// Prompts on output and reads one line from input without echo when input
// is a terminal, turning echo back on even should a signal stop the program
// meanwhile. Nothing at end of input (and on systems without such terminals).
std::optional<QString> AskHidden(int input, int output, const QString& prompt);

} // namespace kv
