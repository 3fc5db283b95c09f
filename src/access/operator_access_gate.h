#pragma once

#include "operator_sign_in.h"
#include "ui/access_gate.h"

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace kv {

class Database;

// The program's gate. With sign-in off every action is allowed as before,
// except the operators and the audit trail, which ask for the supervisor
// password. With sign-in on an action needs the signed-in operator's level,
// or someone of that level signing in for that action alone, who is then
// named in what it records.
class OperatorAccessGate final : public AccessGate
{
public:
    OperatorAccessGate(Database& database, std::function<bool()> signInRequired);
    ~OperatorAccessGate() override;

    std::unique_ptr<AccessGrant> request(GuardedAction action, QWidget* parent) override;

    bool signInRequired() const { return m_signInRequired(); }
    const std::optional<SignedInOperator>& signedIn() const { return m_signedIn; }

    // Asks who is signing in until someone is or the window is cancelled;
    // false when nobody signed in.
    bool signIn(QWidget* parent);
    // Records the sign-out; nobody is signed in afterwards.
    void signOut();

private:
    class ElevatedGrant;

    // The operator actions are recorded for: the last one who signed in for
    // an action still running, else the one signed in.
    QString actingName() const;
    // Who signed in through the sign-in window; none when it was cancelled.
    std::optional<SignedInOperator> askSignIn(const QString& prompt, AccessLevel atLeast,
                                              const QString& forAction, QWidget* parent);
    std::optional<AccessLevel> actingLevel() const;
    void nameInEvents(const QString& name);

    Database& m_database;
    std::function<bool()> m_signInRequired;
    std::optional<SignedInOperator> m_signedIn;
    std::vector<SignedInOperator> m_elevated;
};

} // namespace kv
