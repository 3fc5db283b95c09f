#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace kv {

class Database;

// The append-only table of audit events.
inline const QString AuditTable = QStringLiteral("AuditEvents");

// Held from an event's append to its commit, so that events from every
// workstation join the chain one at a time.
constexpr qlonglong AuditChainLock = 0x4b764175; // "KvAu"

// The tables whose every row change is an event, made by the program or not.
const QStringList& AuditedTables();

// The event kinds the database itself writes for row changes.
namespace AuditKind {
inline const QString TicketStored = QStringLiteral("ticket stored");
inline const QString TicketCompleted = QStringLiteral("ticket completed");
inline const QString TicketChanged = QStringLiteral("ticket changed");
inline const QString TicketCancelled = QStringLiteral("ticket cancelled");
inline const QString CounterPayment = QStringLiteral("counter payment");
inline const QString SaleRowChanged = QStringLiteral("sale row changed");
inline const QString SaleRowDeleted = QStringLiteral("sale row deleted");
inline const QString RegisterRowAdded = QStringLiteral("register row added");
inline const QString RegisterRowChanged = QStringLiteral("register row changed");
inline const QString RegisterRowDeleted = QStringLiteral("register row deleted");
inline const QString StockChanged = QStringLiteral("stock changed");
inline const QString AddedOutside = QStringLiteral("row added outside the program");
inline const QString ChangedOutside = QStringLiteral("row changed outside the program");
inline const QString DeletedOutside = QStringLiteral("row deleted outside the program");
inline const QString EmptiedOutside = QStringLiteral("table emptied outside the program");
inline const QString TableEmptied = QStringLiteral("table emptied");
// Written by the program.
inline const QString TicketReprinted = QStringLiteral("ticket reprinted");
inline const QString ManualWeighing = QStringLiteral("manual weighing used");
inline const QString PriceOverridden = QStringLiteral("price overridden");
inline const QString SettingsSaved = QStringLiteral("settings saved");
inline const QString TableRestored = QStringLiteral("table restored");
inline const QString BackupWritten = QStringLiteral("backup written");
inline const QString SupervisorPasswordSet = QStringLiteral("supervisor password set");
inline const QString SignIn = QStringLiteral("sign-in");
inline const QString SignOut = QStringLiteral("sign-out");
inline const QString SignInRefused = QStringLiteral("sign-in refused");
inline const QString OperatorAdded = QStringLiteral("operator added");
inline const QString OperatorChanged = QStringLiteral("operator changed");
inline const QString OperatorRemoved = QStringLiteral("operator removed");
inline const QString PicturesRemoved = QStringLiteral("pictures removed");
inline const QString CameraNotAnswering = QStringLiteral("camera not answering");
} // namespace AuditKind

// Statements that make the audit table, its functions and guards, in order;
// schema is the site's schema the functions are bound to.
QStringList AuditTableStatements(const QString& schema);
// The statement that makes a table's row changes events.
QString AuditTriggerStatement(const QString& table);

// Makes what is missing of the audit trail inside the caller's transaction:
// the table with its functions when it is not there, and the row triggers of
// the audited tables that exist and lack theirs. True when anything was made.
bool CreateMissingAuditTrail(Database& database);

} // namespace kv
