/*
 * Maps each guarded action to the lowest level allowed to do it and to the words the operator is
 * shown. It also keeps one process-wide gate pointer, which RequestAccess asks; with no gate
 * installed, every request gets a plain grant.
 */
#include "access_gate.h"

namespace kv {

namespace {

// A function-local static, so the pointer is null until InstallAccessGate overwrites it; nothing
// here ever deletes the gate.
AccessGate*& installedGate()
{
    static AccessGate* gate = nullptr;
    return gate;
}

} // namespace

AccessLevel RequiredLevel(GuardedAction action)
{
    switch (action) {
    case GuardedAction::CancelTicket:
    case GuardedAction::ManualWeighing:
    case GuardedAction::OverridePrice:
    case GuardedAction::EditRegisters:
        return AccessLevel::Supervisor;
    case GuardedAction::ChangeSettings:
    case GuardedAction::RestoreTable:
    case GuardedAction::ManageOperators:
    case GuardedAction::ViewAuditTrail:
        return AccessLevel::Manager;
    }
    // Reached only for a value outside the listed enumerators, which then needs Manager.
    return AccessLevel::Manager;
}

QString ActionText(GuardedAction action)
{
    switch (action) {
    case GuardedAction::CancelTicket:
        return QStringLiteral("cancel a ticket");
    case GuardedAction::ManualWeighing:
        return QStringLiteral("store a manual weighing");
    case GuardedAction::OverridePrice:
        return QStringLiteral("override a price");
    case GuardedAction::EditRegisters:
        return QStringLiteral("change a register");
    case GuardedAction::ChangeSettings:
        return QStringLiteral("change the settings");
    case GuardedAction::RestoreTable:
        return QStringLiteral("restore a table");
    case GuardedAction::ManageOperators:
        return QStringLiteral("manage the operators");
    case GuardedAction::ViewAuditTrail:
        return QStringLiteral("view the audit trail");
    }
    // A value outside the enumerators gets empty text.
    return {};
}

void InstallAccessGate(AccessGate* gate)
{
    installedGate() = gate;
}

AccessGate* CurrentAccessGate()
{
    return installedGate();
}

std::unique_ptr<AccessGrant> RequestAccess(GuardedAction action, QWidget* parent)
{
    if (AccessGate* gate = installedGate()) {
        // The gate's null result means a refusal and goes back to the caller unchanged.
        return gate->request(action, parent);
    }
    // No gate installed: an empty grant, so the action goes ahead.
    return std::make_unique<AccessGrant>();
}

} // namespace kv
