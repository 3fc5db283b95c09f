/*
 * Checks a name and password against OperatorRegister and writes each sign-in, refusal and
 * sign-out as an audit event, each in its own transaction. Refusals for a wrong name, wrong
 * password or inactive operator also go through RefusalDelay under a key made from the lower-cased
 * name. A correct password clears that key even when the level then turns out too low.
 */
#include "operator_sign_in.h"

#include "db/audit_recorder.h"
#include "db/audit_schema.h"
#include "db/database.h"
#include "db/operator_register.h"
#include "password_hash.h"
#include "refusal_delay.h"

namespace kv {

namespace {

const QString WrongNameOrPassword =
    QStringLiteral("The name or the password is not right. Nobody was signed in.");

// Refusals slow down per name, so guessing one operator's password does not
// make another wait.
QString delayKind(const QString& name)
{
    return QStringLiteral("operator:") + name.toLower();
}

} // namespace

OperatorSignIn::OperatorSignIn(Database& database) : m_database(database) {}

OperatorSignIn::Outcome OperatorSignIn::signIn(const QString& name, const QString& password,
                                               AccessLevel atLeast, const QString& forAction)
{
    const std::optional<OperatorRecord> record = OperatorRegister(m_database).find(name.trimmed());
    // An unknown name and a wrong password get the same message and both slow down, so the reply
    // does not tell which was wrong.
    if (!record || !PasswordMatches(record->passwordHash, password)) {
        return refuse(name, QStringLiteral("wrong name or password"), true, WrongNameOrPassword);
    }
    // An inactive operator is checked only after the password and gets the same message; only the
    // audit reason differs.
    if (!record->active) {
        return refuse(name, QStringLiteral("not active"), true, WrongNameOrPassword);
    }
    // The password was right, so the delay for this name is cleared before the level check, and a
    // too-low level refuses without slowing down.
    RefusalDelay::accepted(delayKind(record->name));
    if (record->level < atLeast) {
        return refuse(
            record->name, QStringLiteral("level too low"), false,
            QStringLiteral("%1 is a%2 %3; %4 needs a %5 or a Manager.")
                .arg(record->name,
                     record->level == AccessLevel::Operator ? QStringLiteral("n") : QString(),
                     AccessLevelName(record->level),
                     forAction.isEmpty() ? QStringLiteral("this")
                                         : QStringLiteral("to ") + forAction,
                     AccessLevelName(atLeast)));
    }
    AuditRecorder recorder(m_database);
    m_database.inTransaction([&] {
        recorder.actFor(record->name);
        recorder.record({AuditKind::SignIn,
                         {},
                         OperatorsTable,
                         {},
                         AuditJson({{QStringLiteral("NAME"), record->name},
                                    {QStringLiteral("LEVEL"), AccessLevelName(record->level)}}),
                         forAction.isEmpty() ? QString() : QStringLiteral("for: ") + forAction});
    });
    return {SignedInOperator{record->name, record->level}, {}};
}

void OperatorSignIn::signOut(const SignedInOperator& who)
{
    AuditRecorder recorder(m_database);
    m_database.inTransaction([&] {
        recorder.actFor(who.name);
        recorder.record({AuditKind::SignOut,
                         {},
                         OperatorsTable,
                         AuditJson({{QStringLiteral("NAME"), who.name},
                                    {QStringLiteral("LEVEL"), AccessLevelName(who.level)}}),
                         {},
                         {}});
    });
}

OperatorSignIn::Outcome OperatorSignIn::refuse(const QString& name, const QString& why,
                                               bool slowDown, const QString& message)
{
    AuditRecorder recorder(m_database);
    // A refusal records only the name as typed, with the reason as a note.
    m_database.inTransaction([&] {
        recorder.record({AuditKind::SignInRefused,
                         {},
                         OperatorsTable,
                         {},
                         AuditJson({{QStringLiteral("NAME"), name}}),
                         why});
    });
    // The refusal is recorded before the delay is applied.
    if (slowDown) {
        RefusalDelay::refused(delayKind(name));
    }
    return {std::nullopt, message};
}

} // namespace kv
