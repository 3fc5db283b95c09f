#pragma once

#include <QString>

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

// The "yyyymmdd" date of ticket number n (1-based) of a site with total tickets.
QString TicketDate(int n, int total);

} // namespace kvbench
