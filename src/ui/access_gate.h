#pragma once

#include "core/access_level.h"

#include <QString>
#include <memory>

class QWidget;

namespace kv {

// The actions a site may keep from some of its operators.
enum class GuardedAction
{
    CancelTicket,
    ManualWeighing,
    OverridePrice,
    EditRegisters,
    ChangeSettings,
    RestoreTable,
    ManageOperators,
    ViewAuditTrail,
};

// The lowest level allowed to do it.
AccessLevel RequiredLevel(GuardedAction action);
// The action as the operator is told of it ("cancel a ticket").
QString ActionText(GuardedAction action);

// Held while an allowed action runs: whoever allowed it is named in what the
// action records, until the grant is dropped.
class AccessGrant
{
public:
    virtual ~AccessGrant() = default;
};

// Decides whether the operator at the window may do an action, asking for
// someone of a higher level when needed.
class AccessGate
{
public:
    virtual ~AccessGate() = default;
    // Null when the action is refused.
    virtual std::unique_ptr<AccessGrant> request(GuardedAction action, QWidget* parent) = 0;
};

// The program installs its gate at start; with none every action is allowed.
void InstallAccessGate(AccessGate* gate);
AccessGate* CurrentAccessGate();

// Asks the installed gate; null when refused.
std::unique_ptr<AccessGrant> RequestAccess(GuardedAction action, QWidget* parent = nullptr);

} // namespace kv
