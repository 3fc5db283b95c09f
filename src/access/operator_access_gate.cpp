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
        return std::make_unique<AccessGrant>();
    }
    if (const std::optional<AccessLevel> level = actingLevel(); level && *level >= needed) {
        return std::make_unique<AccessGrant>();
    }
    const QString forAction = ActionText(action);
    OperatorSignIn check(m_database);
    TfmSignIn window(
        [&](const QString& name, const QString& password) {
            return check.signIn(name, password, needed, forAction);
        },
        QStringLiteral("A %1 signs in to %2.").arg(AccessLevelName(needed), forAction), parent);
    window.exec();
    if (!window.signedIn()) {
        return nullptr;
    }
    return std::make_unique<ElevatedGrant>(*this, *window.signedIn());
}

bool OperatorAccessGate::signIn(QWidget* parent)
{
    OperatorSignIn check(m_database);
    TfmSignIn window(
        [&](const QString& name, const QString& password) {
            return check.signIn(name, password, AccessLevel::Operator);
        },
        QStringLiteral("Who is signing in?"), parent);
    window.exec();
    if (!window.signedIn()) {
        return false;
    }
    m_signedIn = window.signedIn();
    nameInEvents(actingName());
    return true;
}

void OperatorAccessGate::signOut()
{
    if (!m_signedIn) {
        return;
    }
    OperatorSignIn(m_database).signOut(*m_signedIn);
    m_signedIn.reset();
    nameInEvents(actingName());
}

} // namespace kv
