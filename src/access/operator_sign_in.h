#pragma once

#include "core/access_level.h"

#include <QString>
#include <optional>

namespace kv {

class Database;

struct SignedInOperator
{
    QString name;
    AccessLevel level = AccessLevel::Operator;
};

// Checks who signs in and records it: every sign-in, refusal and sign-out is
// an audit event. A refusal says neither whether the name nor whether the
// password was wrong, and waits longer after each one for that name.
class OperatorSignIn final
{
public:
    explicit OperatorSignIn(Database& database);

    struct Outcome
    {
        std::optional<SignedInOperator> who;
        QString message; // why it was refused
    };

    // An active operator of at least that level with that password; forAction
    // names the single action an operator signs in for (empty at a sign-in
    // for the session).
    Outcome signIn(const QString& name, const QString& password, AccessLevel atLeast,
                   const QString& forAction = {});
    void signOut(const SignedInOperator& who);

private:
    // slowDown: the name or password was wrong, so the next try waits longer.
    Outcome refuse(const QString& name, const QString& why, bool slowDown, const QString& message);

    Database& m_database;
};

} // namespace kv
