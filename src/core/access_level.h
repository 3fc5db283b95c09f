#pragma once

#include <QString>
#include <optional>

namespace kv {

// What a signed-in operator may do; each level may do all the lower ones may.
enum class AccessLevel
{
    Operator = 1,
    Supervisor = 2,
    Manager = 3
};

// "Operator", "Supervisor", "Manager": as stored and as shown.
QString AccessLevelName(AccessLevel level);
// The level a name stands for, in any case; none for anything else.
std::optional<AccessLevel> AccessLevelFromName(const QString& name);

} // namespace kv
