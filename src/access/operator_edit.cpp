/*
 * Validates a form edit and writes it through OperatorRegister, returning whether it was saved and
 * the message to show. The name, the password match and the length are checked before the register
 * is touched. An Error thrown by the register becomes the message instead of propagating.
 */
#include "operator_edit.h"

#include "core/errors.h"
#include "db/operator_register.h"
#include "password_hash.h"

#include <optional>

namespace kv {

OperatorEditResult SaveOperatorEdit(OperatorRegister& operators, const OperatorEdit& edit)
{
    if (const QString problem = OperatorRegister::NameProblem(edit.name); !problem.isEmpty()) {
        return {false, problem};
    }
    if (edit.password != edit.reentered) {
        return {false, QStringLiteral("The passwords do not match. Nothing was saved.")};
    }
    // The typed text is measured before hashing; the window's fields enforce the same limit.
    if (edit.password.size() > MaxPasswordLength) {
        return {false,
                QStringLiteral("A password is at most %1 characters.").arg(MaxPasswordLength)};
    }
    try {
        const std::optional<OperatorRecord> known = operators.find(edit.name);
        if (!known) {
            // Only a new operator needs a password. A known operator with an empty password keeps
            // its stored hash, as the change below shows.
            if (edit.password.isEmpty()) {
                return {false, QStringLiteral("A new operator needs a password.")};
            }
            operators.add({edit.name, HashPassword(edit.password), edit.level, edit.active});
            return {
                true,
                QStringLiteral("%1 was added as %2.").arg(edit.name, AccessLevelName(edit.level))};
        }
        // The count runs only when an active Manager would stop being one, and it includes the
        // operator being edited. With two active Managers, demoting one counts 2 and proceeds;
        // with one, it counts 1 and refuses.
        const bool wasManager = known->active && known->level == AccessLevel::Manager;
        const bool staysManager = edit.active && edit.level == AccessLevel::Manager;
        if (wasManager && !staysManager) {
            int managers = 0;
            for (const OperatorRecord& record : operators.all()) {
                managers += record.active && record.level == AccessLevel::Manager ? 1 : 0;
            }
            if (managers <= 1) {
                return {false, QStringLiteral("%1 is the last active Manager; make another "
                                              "Manager first. Nothing was saved.")
                                   .arg(known->name)};
            }
        }
        operators.change(known->name, edit.level, edit.active,
                         edit.password.isEmpty() ? std::nullopt
                                                 : std::optional(HashPassword(edit.password)));
        return {true, QStringLiteral("%1 was saved.").arg(known->name)};
    } catch (const Error& error) {
        return {false, error.message()};
    }
}

} // namespace kv
