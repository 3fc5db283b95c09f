#pragma once

#include "background_connection.h"
#include "database.h"

#include <QStringList>
#include <QThread>
#include <atomic>

class QSqlDatabase;

namespace kv {

// The advisory lock held by the workstation that builds the indexes.
constexpr qint64 ListIndexBuildLockKey = 0x4b564c4953540001;

struct ListIndexResult
{
    QStringList created;
    // "CREATE INDEX ..." statements an owner of the tables can run, with the reasons.
    QStringList failedStatements;
    QStringList reasons;
    // Indexes the list no longer uses that were dropped, and the
    // "DROP INDEX ..." statements of those a role could not drop.
    QStringList dropped;
    QStringList failedDrops;
    // Why pg_trgm could not be created; empty when it is there.
    QString extensionRefusal;
    // Another workstation was building them at the same moment.
    bool leftToAnother = false;
};

// Adds the missing ticket list indexes on db, each concurrently on its own so
// that other workstations go on saving tickets. An index left invalid by an
// interrupted build is dropped and built again, and one the list no longer
// uses is dropped. Only one workstation builds at
// a time; the others leave it to that one. stop, when set, ends it between
// indexes.
ListIndexResult BuildListIndexes(QSqlDatabase& db, const std::atomic<bool>& stop);

// For the log: what could not be added and why; empty when nothing failed.
QString ListIndexReport(const ListIndexResult& result);

// Builds the ticket list indexes on a connection of its own in the background,
// so that a start on a large site never waits for them. Destroying it cancels
// a build still running; the next start goes on from there.
class ListIndexBuilder final : public QThread
{
public:
    explicit ListIndexBuilder(ConnectionParameters parameters);
    ~ListIndexBuilder() override;
    ListIndexBuilder(const ListIndexBuilder&) = delete;
    ListIndexBuilder& operator=(const ListIndexBuilder&) = delete;

    // Valid once the thread has finished.
    const ListIndexResult& result() const { return m_result; }

protected:
    void run() override;

private:
    const ConnectionParameters m_parameters;
    std::atomic<bool> m_stop{false};
    StatementCanceller m_canceller;
    ListIndexResult m_result;
};

} // namespace kv
