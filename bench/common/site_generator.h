#pragma once

#include <QString>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

namespace kv {
class Database;
}

namespace kvbench {

// A weighbridge site of a given size: registers of a few hundred trucks,
// clients and products, and tickets at about 200 a day, the last day being
// 31 December 2026. A few tickets stay open (status "I"): the last twenty and
// an occasional forgotten one.
struct SiteSize
{
    int tickets = 10000;
    int trucks = 300;
    int clients = 200;
    int products = 60;
};

// Fills a database holding the empty schema. Rows are made by the server
// (INSERT ... SELECT over generate_series), so a million tickets take seconds.
void FillSite(kv::Database& db, const SiteSize& size);

// Turns the audit trail's row triggers off or on again: generated history and
// the benchmarks' own preparations stand for records kept before it began.
void SetAuditTriggers(kv::Database& db, bool enabled);

// Opens db on the benchmark server's database of this name. When the database is
// missing or holds another number of tickets (fewer, with atLeast), it is made
// afresh and filled first, which is said on stderr with the time it took.
void OpenSite(kv::Database& db, const QString& name, const SiteSize& size, bool atLeast = false);

// The ticket counts in KELVAMORAN_BENCH_SIZES (comma-separated), else in defaults.
std::vector<int> SiteSizes(const char* defaults);

// One site per size of SiteSizes(defaults), made by prepare(size); none, with the
// reason on stderr, when one of them cannot be made.
template <typename Site, typename Prepare>
std::vector<std::unique_ptr<Site>> PrepareSites(const char* defaults, Prepare prepare)
{
    std::vector<std::unique_ptr<Site>> sites;
    try {
        for (const int size : SiteSizes(defaults)) {
            sites.push_back(prepare(size));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        sites.clear();
    }
    return sites;
}

// The "yyyymmdd" date of ticket number n (1-based) of a site with total tickets.
QString TicketDate(int n, int total);

} // namespace kvbench
