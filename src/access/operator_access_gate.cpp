/*
 * Decides whether a guarded action may proceed and returns an AccessGrant that is held while the
 * action runs. It keeps the operator signed in for the session and a stack of operators who signed
 * in for a single running action. An ElevatedGrant pushes its operator when created and pops the
 * last one when destroyed. After each change, the name used in audit events for the database
 * connection is set to the acting operator. The stack stays right only if grants are destroyed in
 * reverse order of creation.
 */
#include "operator_access_gate.h"

#include "ask_password.h"
#include "db/audit_session.h"
#include "db/database.h"
#include "password_log.h"
#include "sign_in_window.h"

namespace kv {

class OperatorAccessGate::ElevatedGrant final : public AccessGrant
{
public:
    ElevatedGrant(OperatorAccessGate& gate, const SignedInOperator& who) : m_gate(gate)
    {
        m_gate.m_elevated.push_back(who);
        m_gate.nameInEvents(who.name);
    }
    ~ElevatedGrant() override
    {
        m_gate.m_elevated.pop_back();
        // The exception is swallowed because a destructor that throws during stack unwinding ends
        // the program.
        try {
            m_gate.nameInEvents(m_gate.actingName());
        } catch (...) {
            // A lost connection names its operator again when it is opened anew.
        }
    }
    ElevatedGrant(const ElevatedGrant&) = delete;
    ElevatedGrant& operator=(const ElevatedGrant&) = delete;

private:
    OperatorAccessGate& m_gate;
};

OperatorAccessGate::OperatorAccessGate(Database& database, std::function<bool()> signInRequired)
    : m_database(database), m_signInRequired(std::move(signInRequired))
{}

OperatorAccessGate::~OperatorAccessGate() = default;

QString OperatorAccessGate::actingName() const
{
    if (!m_elevated.empty()) {
        return m_elevated.back().name;
    }
    return m_signedIn ? m_signedIn->name : QString();
}

std::optional<AccessLevel> OperatorAccessGate::actingLevel() const
{
    std::optional<AccessLevel> level;
    if (m_signedIn) {
        level = m_signedIn->level;
    }
    // Yields the highest level among the session operator and every elevated operator. When nobody
    // is signed in, value_or seeds the comparison with the first elevated operator's own level.
    for (const SignedInOperator& who : m_elevated) {
        level = std::max(level.value_or(who.level), who.level);
    }
    return level;
}

void OperatorAccessGate::nameInEvents(const QString& name)
{
    SetAuditOperator(m_database.connectionName(), name);
}

std::unique_ptr<AccessGrant> OperatorAccessGate::request(GuardedAction action, QWidget* parent)
{
    const AccessLevel needed = RequiredLevel(action);
    if (!signInRequired()) {
        // Without sign-in the site works as it always has; what is new is
        // kept behind the supervisor password.
        if (action == GuardedAction::ManageOperators || action == GuardedAction::ViewAuditTrail) {
            PasswordLog log(m_database);
            if (!AskPassword(QStringLiteral("Get"), QStringLiteral("Supervisor"), &log, parent)) {
                return nullptr;
            }
        }
        // A plain grant pushes nobody, so the operator named in events stays the same.
        return std::make_unique<AccessGrant>();
    }
    // If the session or elevated level already suffices, no window is shown and nobody new is
    // named.
    if (const std::optional<AccessLevel> level = actingLevel(); level && *level >= needed) {
        return std::make_unique<AccessGrant>();
    }
    const QString forAction = ActionText(action);
    const std::optional<SignedInOperator> who =
        askSignIn(QStringLiteral("A %1 signs in to %2.").arg(AccessLevelName(needed), forAction),
                  needed, forAction, parent);
    if (!who) {
        return nullptr;
    }
    // The operator who signed in for this action stays the acting name until the grant is
    // destroyed.
    return std::make_unique<ElevatedGrant>(*this, *who);
}

std::optional<SignedInOperator> OperatorAccessGate::askSignIn(const QString& prompt,
                                                              AccessLevel atLeast,
                                                              const QString& forAction,
                                                              QWidget* parent)
{
    OperatorSignIn check(m_database);
    // The callback captures check by reference. This works because exec blocks until the window
    // closes.
    TfmSignIn window(
        [&](const QString& name, const QString& password) {
            return check.signIn(name, password, atLeast, forAction);
        },
        prompt, parent);
    window.exec();
    return window.signedIn();
}

bool OperatorAccessGate::signIn(QWidget* parent)
{
    // Any active operator may sign in for the session, and no action is named.
    m_signedIn = askSignIn(QStringLiteral("Who is signing in?"), AccessLevel::Operator, {}, parent);
    if (!m_signedIn) {
        return false;
    }
    nameInEvents(actingName());
    return true;
}

void OperatorAccessGate::signOut()
{
    if (!m_signedIn) {
        return;
    }
    // The sign-out is recorded before the operator is forgotten, so the event still has the
    // operator's name and level.
    OperatorSignIn(m_database).signOut(*m_signedIn);
    m_signedIn.reset();
    nameInEvents(actingName());
}

} // namespace kv
