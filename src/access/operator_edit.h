#pragma once

#include "core/access_level.h"

#include <QString>

namespace kv {

class OperatorRegister;

// What the operators window's form holds.
struct OperatorEdit
{
    QString name;
    AccessLevel level = AccessLevel::Operator;
    bool active = true;
    QString password; // empty: a known operator keeps the one it has
    QString reentered;
};

struct OperatorEditResult
{
    bool saved = false;
    QString message; // what was done, or why nothing was
};

// Adds the operator or changes the one of that name. Refuses a new operator
// without a password, passwords that differ, and a change that would leave
// no active Manager to manage the operators.
OperatorEditResult SaveOperatorEdit(OperatorRegister& operators, const OperatorEdit& edit);

} // namespace kv
