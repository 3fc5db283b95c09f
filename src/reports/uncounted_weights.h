#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace kv {

class Database;

// What the goods and truck reports say about a ticket whose weight they cannot
// count: an open ticket (status "I") waits for its second weighing, any other
// has a weight missing.
QString UncountedWeightMessage(const QString& status, const QString& ticketNo);

// The tickets a report read in no order and could not count the weight of,
// told to the operator once the totals are made: by the report's own order
// of groups (products, trucks), within a group by date.
class UncountedWeights
{
public:
    void add(int group, qlonglong serial) { m_tickets.emplace_back(group, serial); }

    // Looks the tickets up and shows one message each through the presenter.
    void tell(Database& db) const;

private:
    std::vector<std::pair<int, qlonglong>> m_tickets; // group, ticket serial
};

} // namespace kv
