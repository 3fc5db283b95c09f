#pragma once

#include "core/access_level.h"

#include <QString>
#include <optional>
#include <vector>

namespace kv {

class Database;

// The table of operators who may sign in. Kept in the database only: backups
// leave it out and a restore refuses it, so no file can grant a level.
inline const QString OperatorsTable = QStringLiteral("Operators");
// The longest operator name the table and the windows take.
constexpr int MaxOperatorNameLength = 20;

struct OperatorRecord
{
    QString name;
    QString passwordHash; // as HashPassword makes it
    AccessLevel level = AccessLevel::Operator;
    bool active = true;
};

// Makes the operators table when it is missing, inside the caller's
// transaction. True when it was made.
bool CreateMissingOperatorsTable(Database& database);

// Reads and changes the operators; every change is an audit event committed
// with it (names, levels and whether active; never a password hash).
// Throws kv::Error with a message for the operator, or DbError.
class OperatorRegister final
{
public:
    explicit OperatorRegister(Database& database);

    // Every operator, by name.
    std::vector<OperatorRecord> all();
    // The operator of that name, whatever its case.
    std::optional<OperatorRecord> find(const QString& name);
    bool anyActive(AccessLevel atLeast);

    void add(const OperatorRecord& record);
    // A new level and state; a new password hash when one is given.
    void change(const QString& name, AccessLevel level, bool active,
                const std::optional<QString>& newPasswordHash);

    // Why this name cannot be an operator's; empty when it can.
    static QString NameProblem(const QString& name);

private:
    std::vector<OperatorRecord> read(const QString& where, const QVariantList& values);

    Database& m_database;
};

} // namespace kv
