// Verifying the audit chain at a site with many events: each event carries a
// ticket row as large as a real one, so the bytes hashed are a real site's.
//   KELVAMORAN_BENCH_PGHOST/PORT/USER/PASSWORD (else the KELVAMORAN_TEST_PG* ones)
//   KELVAMORAN_BENCH_SIZES  comma-separated event counts, default 1000000
#include "audit_site.h"
#include "bench_server.h"
#include "db/audit_chain.h"
#include "db/database.h"
#include "db/sql_query.h"
#include "site_generator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Events appended through the chain's own function, a batch per transaction.
void appendEvents(kv::Database& db, qint64 count)
{
    constexpr qint64 Batch = 100000;
    for (qint64 done = 0; done < count; done += Batch) {
        db.inTransaction([&] {
            db.execute(
                QStringLiteral(
                    "SELECT \"kv_audit_append\"('ticket stored', lpad((n % 999999)::text, 6, "
                    "'0'), 'Tickets', '', json_build_object('TICKETNO', lpad((n % 999999)::text, "
                    "6, '0'), 'DATE', '20261231', 'TIME', '12:00:00', 'CLIENTNAME', 'Client "
                    "0042 Pty Ltd', 'ACCOUNT', 'C00042', 'GOODS', 'Product 007', 'PRICEPT', "
                    "'12.50', 'REGO', 'TRK' || n % 300, 'TARE', '9000', 'NET', '21000', "
                    "'CUSTOM1', 'Order ' || n, 'CUSTOM2', '', 'CUSTOM3', '', 'CUSTOM4', '', "
                    "'CUSTOM5', '', 'CUSTOM6', '', 'NUMNET', 21000, 'TYPE', 'COMPLETE', "
                    "'DRIVER', 'Driver 7', 'STATUS', 'C', 'FIRSTWGT', '30000', 'SECONDWGT', "
                    "'9000', 'PRICETOPAY', '100.00', 'FWSCALENO', '1', 'SWSCALENO', '1', "
                    "'DIRECTION', 'I', 'serial', n)::text, '') FROM generate_series(?::bigint, "
                    "?::bigint) AS "
                    "n"),
                {done + 1, std::min(count, done + Batch)});
        });
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!kvbench::BenchServerGiven("bench/audit/run.sh")) {
        return 1;
    }
    for (const int size : kvbench::SiteSizes("1000000")) {
        const QString name = QStringLiteral("kvbench_audit_%1").arg(size);
        kv::Database db(QStringLiteral("bench_audit_%1").arg(size));
        kvbench::OpenAuditSite(db, name, size, appendEvents);
        QElapsedTimer timer;
        timer.start();
        const kv::AuditVerification verified = kv::VerifyAuditChain(db);
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        std::printf("verify %lld events: %.2f s (%s)\n", static_cast<long long>(verified.events),
                    seconds, verified.intact ? "intact" : qPrintable(verified.problem));
    }
    return 0;
}
