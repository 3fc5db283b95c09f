#include "table_backup.h"

#include "backup_header.h"
#include "backup_row_encoder.h"
#include "config/settings.h"
#include "config/settings_store.h"
#include "core/errors.h"
#include "database.h"
#include "pg_copy.h"
#include "quote_identifier.h"
#include "schema.h"
#include "transfer_progress_window.h"
#include "ui/presenter.h"

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>

namespace kv {

namespace {

constexpr qint64 ProgressEvery = 4096;
constexpr qsizetype WriteChunk = 1024 * 1024;

struct TableInfo
{
    std::vector<BackupColumn> columns;
    qint64 estimatedRows = 0;
};

TableInfo tableInfo(Database& database, const QString& table)
{
    SqlQuery query(database.connectionName(), QStringLiteral("backupColumns"));
    query.setSql(QStringLiteral(
                     "SELECT a.attname, format_type(a.atttypid, a.atttypmod), c.reltuples::bigint "
                     "FROM pg_catalog.pg_class c "
                     "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                     "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
                     "WHERE n.nspname = current_schema() AND c.relname = ? "
                     "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
                 {table});
    query.open();
    TableInfo info;
    for (query.first(); !query.eof(); query.next()) {
        BackupColumn column;
        column.name = query.valueAt(query.recNo(), 0).toString();
        column.typeCode = BackupHeader::TypeCodeFor(query.valueAt(query.recNo(), 1).toString());
        column.kind = BackupHeader::KindOf(column.typeCode);
        info.columns.push_back(std::move(column));
        info.estimatedRows = std::max<qint64>(0, query.valueAt(query.recNo(), 2).toLongLong());
    }
    if (info.columns.empty()) {
        throw Error(QStringLiteral("The table has no columns."));
    }
    return info;
}

// A table name becomes a file name in the chosen folder and must stay there.
void checkFileName(const QString& table)
{
    if (table.isEmpty() || table == QLatin1String(".") || table == QLatin1String("..") ||
        table.contains(QLatin1Char('/')) || table.contains(QLatin1Char('\\')) ||
        table.contains(QChar(0))) {
        throw Error(QStringLiteral("The table's name cannot be used as a file name."));
    }
}

// Writes one table's file; returns false when cancelled.
bool backupTable(Database& database, const QString& table, const QString& file, char separator,
                 TransferProgress& progress, const ProgressCallback& callback,
                 TableBackupOutcome& outcome, BackupReport& report)
{
    checkFileName(table);
    const TableInfo info = tableInfo(database, table);
    const BackupHeader header(info.columns, separator);
    progress.total = info.estimatedRows;

    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        throw Error(out.errorString());
    }
    QByteArray buffer;
    buffer.reserve(WriteChunk + 64 * 1024);
    buffer += header.columnLine() + "\r\n" + header.typeLine() + "\r\n";
    BackupRowEncoder encoder(table, header);
    QString writeError;
    const auto writeBuffer = [&] {
        if (out.write(buffer) != buffer.size()) {
            writeError = out.errorString();
        }
        buffer.clear();
        return writeError.isEmpty();
    };
    bool cancelled = false;
    const bool complete = PgCopy(database).copyOut(
        QStringLiteral("COPY %1 TO STDOUT").arg(QuoteIdentifier(table)), [&](QByteArrayView row) {
            encoder.encode(row, buffer);
            if (buffer.size() >= WriteChunk && !writeBuffer()) {
                return false;
            }
            if (callback && encoder.rows() % ProgressEvery == 0) {
                progress.rows = progress.done = encoder.rows();
                if (!callback(progress)) {
                    cancelled = true;
                    return false;
                }
            }
            return true;
        });
    if (complete) {
        writeBuffer();
    }
    if (!writeError.isEmpty()) {
        throw Error(writeError);
    }
    if (cancelled) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        throw Error(out.errorString());
    }
    outcome.rows = encoder.rows();
    report.notes += encoder.notes();
    report.changedValues += encoder.changedValues();
    return true;
}

} // namespace

bool BackupReport::failed() const
{
    return cancelled || std::any_of(tables.begin(), tables.end(),
                                    [](const TableBackupOutcome& t) { return !t.error.isEmpty(); });
}

BackupReport BackupTablesToFolder(Database& database, const QString& folder, char separator,
                                  const ProgressCallback& progress)
{
    BackupReport report;
    const QStringList tables = ExistingTables(database);
    const QDir directory(folder);
    TransferProgress state;
    state.tableCount = static_cast<int>(tables.size());
    for (const QString& table : tables) {
        TableBackupOutcome outcome;
        outcome.table = table;
        outcome.file = directory.filePath(table + QStringLiteral(".bak"));
        state.table = table;
        state.rows = state.done = 0;
        try {
            if (progress && !progress(state)) {
                report.cancelled = true;
                break;
            }
            if (!backupTable(database, table, outcome.file, separator, state, progress, outcome,
                             report)) {
                report.cancelled = true;
                break;
            }
        } catch (const std::exception& error) {
            outcome.error = ExceptionText(error);
        }
        report.tables.push_back(outcome);
        ++state.tableIndex;
    }
    return report;
}

namespace {

void storeBackupPath(const QString& path)
{
    const std::unique_ptr<SettingsStore> store = OpenSettingsStore();
    store->createKey(SettingsKey);
    store->writeText(SettingsKey, QStringLiteral("BackupDataPath"), path);
    if (!store->commit()) {
        ShowMessageBox(QStringLiteral("Unable to write to system registry"));
    }
}

QString notesMessage(const BackupReport& report)
{
    QString message = QStringLiteral("Some values could not be written to the backup as they "
                                     "were:\n") +
                      report.notes.join(QLatin1Char('\n'));
    if (report.changedValues > report.notes.size()) {
        message +=
            QStringLiteral("\n... and %1 more.").arg(report.changedValues - report.notes.size());
    }
    return message;
}

} // namespace

bool BackupTables(Database& database, QWidget* owner, char separator)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("*.bak"));
    dialog.setDirectory(QDir::currentPath());
    dialog.selectFile(QStringLiteral("Backup.bak"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    const QString chosen = dialog.selectedFiles().constFirst();
    storeBackupPath(chosen);

    BackupReport report;
    try {
        TransferProgressWindow window(owner, QStringLiteral("Backup Files"));
        report = BackupTablesToFolder(database, QFileInfo(chosen).absolutePath(), separator,
                                      window.callback());
    } catch (const std::exception& error) {
        // Without the list of tables nothing could be written.
        ShowMessageBox(QStringLiteral("The backup could not be made:\n") + ExceptionText(error));
        return true;
    }
    for (const TableBackupOutcome& table : report.tables) {
        if (!table.error.isEmpty()) {
            ShowMessageBox(QStringLiteral("Failed to Backup Table: ") + table.table +
                           QLatin1Char('\n') + table.error);
        }
    }
    if (report.changedValues > 0) {
        ShowMessageBox(notesMessage(report));
    }
    if (report.cancelled) {
        ShowMessageBox(QStringLiteral("The backup was cancelled; the tables not finished were "
                                      "not written."));
    }
    return true;
}

} // namespace kv
