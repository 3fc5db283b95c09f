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
        log(QStringLiteral("INVALID ATTEMPT TO SET"));
        RefusalDelay::refused(m_kind);
        return {false, false, QStringLiteral("Invalid Password")};
    }
    RefusalDelay::accepted(m_kind);
    if (orNoPassword(reentered) != orNoPassword(newPassword)) {
        return {false, false, QStringLiteral("New Passwords Do Not Match")};
    }
    if (m_kind == QLatin1String("AQIS") && newPassword.isEmpty()) {
        log(QStringLiteral("ATTEMPT TO SET TO BLANK"));
        return {false, false,
                QStringLiteral("Can't Set AQIS Password to blank - Please Reenter new password")};
    }
    if (!StorePassword(m_kind, orNoPassword(newPassword))) {
        return {false, false, QStringLiteral("Unable to write to system registry")};
    }
    log(QStringLiteral("SET SUCESSFUL"));
    return {true, false, {}};
}

PasswordEntry::Answer PasswordEntry::confirmGet(const QString& current) const
{
    if (!storedMatches(current)) {
        log(QStringLiteral("INCORRECT PASSWORD"));
        RefusalDelay::refused(m_kind);
        return {false, false, QStringLiteral("Incorrect Password")};
    }
    RefusalDelay::accepted(m_kind);
    log(QStringLiteral("CORRECT PASSWORD"));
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

} // namespace kv
