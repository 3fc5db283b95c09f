/*
 * Converts between access levels and their names, using the same words for storing and for
 * display.
 */
#include "access_level.h"

namespace kv {

QString AccessLevelName(AccessLevel level)
{
    switch (level) {
    case AccessLevel::Operator:
        return QStringLiteral("Operator");
    case AccessLevel::Supervisor:
        return QStringLiteral("Supervisor");
    case AccessLevel::Manager:
        return QStringLiteral("Manager");
    }
    // Reached only by a value cast from outside the three levels, which has no name.
    return {};
}

std::optional<AccessLevel> AccessLevelFromName(const QString& name)
{
    for (const AccessLevel level :
         {AccessLevel::Operator, AccessLevel::Supervisor, AccessLevel::Manager}) {
        // The match ignores case, so "manager" gives Manager.
        if (name.compare(AccessLevelName(level), Qt::CaseInsensitive) == 0) {
            return level;
        }
    }
    return std::nullopt;
}

} // namespace kv
