#pragma once

#include "db/table_backup.h"
#include "support/db_fixture.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

namespace kvtest {

// A test database with rows in every table, plus "Accounts", a table with the
// column types the program's own tables lack (text, boolean, numeric).
class BackupFixture : public DbFixture
{
protected:
    void SetUp() override;

    void sql(const QString& statement, const QVariantList& values = {});
    // The tables a backup writes: all but the audit trail.
    QStringList siteTables();
    // The file format writes NULL as empty text, so text columns restore empty.
    void emptyTextNulls();
    // Every row of a table as JSON without its serial key, in key order, so
    // NULL, empty text, numbers and booleans stay apart.
    QStringList rows(const QString& table);
    QMap<QString, QStringList> everyTable(); // each table's rows, sorted
    // Column name and type of each column, in order.
    QStringList columns(const QString& table);
    QString backupPath(const QString& table) const;
    // Every table into the test's folder, as the program backs up.
    kv::BackupReport backup(const kv::ProgressCallback& progress = {});
    // What a restore that must fail said (a restore that works fails the test).
    QString failedRestore(const QString& path);
    QByteArray readFile(const QString& path) const;
    void writeFile(const QString& path, const QByteArray& bytes) const;

    QTemporaryDir m_folder;
};

} // namespace kvtest
