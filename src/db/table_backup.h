#pragma once

#include "transfer_progress.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

class Database;

struct TableBackupOutcome
{
    QString table;
    QString file;
    qint64 rows = 0;
    QString error; // empty when the file was written
};

struct BackupReport
{
    std::vector<TableBackupOutcome> tables;
    // Values the file format could not carry as they were, and what became of them.
    QStringList notes;
    qint64 changedValues = 0;
    bool cancelled = false;

    bool failed() const;
};

// Writes every table of the connected database's schema into folder as
// "<table>.bak", all read in one snapshot. Each file is written aside and the
// finished ones are moved in at the end, so a killed run leaves the earlier
// files as they were. A table that fails is reported and keeps its old file;
// the others go on. A cancel replaces no file. A "<table>.bak" that is a
// symbolic link is refused, never written through.
BackupReport BackupTablesToFolder(Database& database, const QString& folder, char separator = 11,
                                  const ProgressCallback& progress = {});

} // namespace kv
