/*
 * Checks what was typed into the password window for one kind of password, in "Set" or "Get" mode,
 * against StoredPassword, treating an empty field as NoPassword. With a PasswordLog, each attempt
 * is written to the log, and the wait after a refusal depends on the refusals logged since the
 * last acceptance. Without a log, RefusalDelay tracks the refusals and acceptances itself.
 */
#include "password_entry.h"

#include "password_hash.h"
#include "password_log.h"
#include "password_store.h"
#include "refusal_delay.h"

namespace kv {

namespace {

QString orNoPassword(const QString& typed)
{
    return typed.isEmpty() ? NoPassword : typed;
}

} // namespace

PasswordEntry::PasswordEntry(QString mode, QString kind, PasswordLog* log)
    : m_mode(std::move(mode)), m_kind(std::move(kind)), m_log(log)
{}

PasswordEntry::Answer PasswordEntry::confirm(const QString& current, const QString& newPassword,
                                             const QString& reentered) const
{
    if (setting()) {
        return confirmSet(orNoPassword(current), newPassword, reentered);
    }
    return confirmGet(orNoPassword(current));
}

PasswordEntry::Answer PasswordEntry::confirmSet(const QString& current, const QString& newPassword,
                                                const QString& reentered) const
{
    if (!storedMatches(current)) {
        refuse(QStringLiteral("INVALID ATTEMPT TO SET"));
        return {false, false, QStringLiteral("Invalid Password")};
    }
    if (!m_log) {
        RefusalDelay::accepted(m_kind);
    }
    if (orNoPassword(reentered) != orNoPassword(newPassword)) {
        return {false, false, QStringLiteral("New Passwords Do Not Match")};
    }
    // "NIL" typed stands for no password as much as an empty field does.
    const QString chosen = orNoPassword(newPassword);
    const bool none = chosen == NoPassword;
    // Only the AQIS kind refuses an empty password. The attempt is logged but does not count as a
    // refusal, so there is no delay.
    if (m_kind == QLatin1String("AQIS") && none) {
        log(QStringLiteral("ATTEMPT TO SET TO BLANK"));
        return {false, false,
                QStringLiteral("Can't Set AQIS Password to blank - Please Reenter new password")};
    }
    if (!StorePassword(m_kind, chosen)) {
        return {false, false, QStringLiteral("Unable to write to system registry")};
    }
    log(QStringLiteral("SET SUCESSFUL"));
    // The explanation is given only when the NoPassword text was typed literally; an empty field
    // needs none.
    if (none && !newPassword.isEmpty()) {
        return {true, false,
                QStringLiteral("\"%1\" stands for no password: the %2 password is now empty "
                               "and nothing will be asked.")
                    .arg(NoPassword, m_kind)};
    }
    return {true, false, {}};
}

PasswordEntry::Answer PasswordEntry::confirmGet(const QString& current) const
{
    if (!storedMatches(current)) {
        refuse(QStringLiteral("INCORRECT PASSWORD"));
        return {false, false, QStringLiteral("Incorrect Password")};
    }
    if (!m_log) {
        RefusalDelay::accepted(m_kind);
    }
    log(QStringLiteral("CORRECT PASSWORD"));
    // Only a correct Get returns true in the second field; a successful Set returns false there.
    return {true, true, {}};
}

bool PasswordEntry::storedMatches(const QString& typed) const
{
    const std::optional<QString> stored = StoredPassword(m_kind);
    return stored && PasswordMatches(*stored, typed);
}

void PasswordEntry::log(const QString& notes) const
{
    if (m_log) {
        m_log->write(notes, m_kind);
    }
}

void PasswordEntry::refuse(const QString& notes) const
{
    if (!m_log) {
        RefusalDelay::refused(m_kind);
        return;
    }
    // The count is taken before this refusal is written, so the first refusal after an acceptance
    // waits delayAfter(0).
    const int earlier = m_log->refusalsSinceAccepted(m_kind);
    m_log->write(notes, m_kind);
    RefusalDelay::wait(RefusalDelay::delayAfter(earlier));
}

} // namespace kv
