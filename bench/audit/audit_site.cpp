/*
 * Opens a benchmark audit database holding exactly the requested number of audit events. It
 * rebuilds and refills the database only when the count differs, so a large event table is
 * generated once and reused across runs.
 */
#include "audit_site.h"

#include "bench_server.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/sql_query.h"
#include "site_generator.h"

#include <QElapsedTimer>
#include <cstdio>

namespace kvbench {

namespace {

qint64 eventCount(kv::Database& db)
{
    kv::SqlQuery query(db.connectionName(), QStringLiteral("count"));
    query.setSql(QStringLiteral("SELECT count(*) FROM \"AuditEvents\""));
    query.open();
    query.first();
    return query.valueAt(query.recNo(), 0).toLongLong();
}

} // namespace

void OpenAuditSite(kv::Database& db, const QString& name, qint64 size,
                   const std::function<void(kv::Database&, qint64)>& fill)
{
    // A failed open, such as a missing database, creates the database empty and retries once; a
    // second failure propagates to the caller.
    try {
        db.open(BenchServer(name));
    } catch (const std::exception&) {
        RecreateDatabase(name);
        db.open(BenchServer(name));
    }
    kv::CreateMissingSchema(db);
    // A fresh empty database has a count of 0, so it falls through to a full rebuild unless size
    // is 0.
    if (eventCount(db) == size) {
        return;
    }
    db.close();
    RecreateDatabase(name);
    db.open(BenchServer(name));
    kv::CreateSchema(db);
    QElapsedTimer made;
    made.start();
    fill(db, size);
    std::fprintf(stderr, "made %lld events in %.1f s\n", static_cast<long long>(size),
                 static_cast<double>(made.elapsed()) / 1000.0);
}

} // namespace kvbench
