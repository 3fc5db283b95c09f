/*
 * Turns the changed settings into two lists of name/value pairs, before and after, in the order
 * given, and records them as one SettingsSaved audit event inside a database transaction. Any
 * std::exception thrown while creating the recorder or recording is caught and reported to the
 * operator, so a failed audit never propagates to the caller.
 */
#include "settings_audit.h"

#include "core/errors.h"
#include "db/audit_recorder.h"
#include "db/audit_schema.h"
#include "db/database.h"
#include "ui/presenter.h"

namespace kv {

void RecordSettingsSaved(Database& database, const std::vector<SettingChange>& changes)
{
    if (changes.empty() || !database.isOpen()) {
        return;
    }
    std::vector<std::pair<QString, QString>> before;
    std::vector<std::pair<QString, QString>> after;
    for (const SettingChange& change : changes) {
        before.emplace_back(change.name, change.before);
        after.emplace_back(change.name, change.after);
    }
    try {
        AuditRecorder recorder(database);
        database.inTransaction([&] {
            recorder.record(
                {AuditKind::SettingsSaved, {}, {}, AuditJson(before), AuditJson(after), {}});
        });
    } catch (const std::exception& error) {
        ShowMessageBox(QStringLiteral("The settings were saved, but the audit trail could not "
                                      "record the change:\n%1")
                           .arg(ExceptionText(error)));
    }
}

} // namespace kv
