#pragma once

#include <QString>

class QWidget;

namespace kv {

class PasswordLog;

// mode "Get": true when the password of kind is given (at once when none is
// set). mode "Set": lets the operator change it; always false. Each attempt
// is logged when log is given.
bool AskPassword(const QString& mode, const QString& kind, PasswordLog* log,
                 QWidget* parent = nullptr);

} // namespace kv
