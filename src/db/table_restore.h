#pragma once

#include "core/errors.h"
#include "transfer_progress.h"

#include <QString>
#include <QStringList>

namespace kv {

class Database;

struct RestoreReport
{
    QString table;
    qint64 rows = 0;
    bool tableCreated = false;
    QStringList columnsAdded;
    // Columns of the file the table lacks; their values are not restored.
    QStringList columnsIgnored;
    // Values that could not be stored as the file holds them, and what became of them.
    QStringList notes;
    qint64 changedValues = 0;

    // What the restore did, in lines for the operator; source names the file.
    QStringList summary(const QString& source = {}) const;
};

// A restore that was stopped before it finished; the table is as it was.
class RestoreCancelled : public Error
{
public:
    using Error::Error;
};

// Restores one table of the site's schema from a backup file named
// "<table>.bak": the table is locked against every other session, created or
// widened, emptied and refilled in one transaction, so on any
// error (thrown as kv::Error naming the file line and the reason) or cancel
// (RestoreCancelled) it is left exactly as it was.
RestoreReport RestoreTableFromFile(Database& database, const QString& path,
                                   const ProgressCallback& progress = {});

} // namespace kv
