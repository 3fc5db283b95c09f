/*
 * Shows the password window for a kind of password. In "Get" mode, a stored password that means
 * none is accepted at once, without any window.
 */
#include "ask_password.h"

#include "password_hash.h"
#include "password_store.h"
#include "password_window.h"

namespace kv {

bool AskPassword(const QString& mode, const QString& kind, PasswordLog* log, QWidget* parent)
{
    if (mode == QLatin1String("Get")) {
        const std::optional<QString> stored = StoredPassword(kind);
        if (stored && IsNoPassword(*stored)) {
            return true;
        }
    }
    TfmPassword window(PasswordEntry(mode, kind, log), parent);
    window.exec();
    return window.answer();
}

} // namespace kv
