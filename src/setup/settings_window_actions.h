#pragma once

#include <functional>

class QWidget;

namespace kv {

// The windows of other parts of the program that the settings window's
// buttons open, each shown modally over parent. A button whose action is
// empty tells the operator that the function is not installed.
struct SettingsWindowActions
{
    std::function<void(QWidget* parent)> sqlDatabaseSettings;
    std::function<void(QWidget* parent)> scaleTest;
    std::function<void(QWidget* parent)> assignHotkeys;
    std::function<void(QWidget* parent)> restoreFromBackups;
};

// The connection window and the scale diagnostics window; the hotkey
// assignment and the table restore are given by whoever has them.
SettingsWindowActions DefaultSettingsWindowActions();

} // namespace kv
