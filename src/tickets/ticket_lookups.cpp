/*
 * Answers the ticket window's lookups against the truck, client and product tables through one
 * query object that every method reuses. Each exact lookup runs a range whose low and high bounds
 * are both the key, then keeps the first row whose text equals the key exactly. The list methods
 * collect distinct, non-empty values below a run of 'z'. Every method closes the query before it
 * returns or inserts, so the next call starts from a closed query.
 */
#include "ticket_lookups.h"

#include "db/database.h"
#include "db/query_builders.h"
#include "db/quote_identifier.h"

namespace kv {

// The query is bound to the database's connection by name and carries its own name, so it works
// alongside the database's other queries.
TicketLookups::TicketLookups(Database& database)
    : m_query(database.connectionName(), QStringLiteral("ticketLookups"))
{}

std::optional<TruckRecord> TicketLookups::truck(const QString& rego)
{
    BuildRangeQuery(m_query, QStringLiteral("Trucks"), QStringLiteral("REGO"), rego, rego, {}, {});
    std::optional<TruckRecord> found;
    // The range compares by the server's collation; only an exact match counts.
    for (m_query.first(); !m_query.eof(); m_query.next()) {
        if (m_query.text(QStringLiteral("REGO")) == rego) {
            found = TruckRecord{rego,
                                m_query.text(QStringLiteral("TARE")),
                                m_query.text(QStringLiteral("CLIENTNAME")),
                                m_query.text(QStringLiteral("ACCOUNT")),
                                m_query.text(QStringLiteral("DRIVER")),
                                m_query.text(QStringLiteral("Goods"))};
            // Only the first exact match is used, so when registrations are duplicated the row
            // that comes first in the query's order wins.
            break;
        }
    }
    m_query.close();
    return found;
}

// An empty result means either no client of that name or a client whose account is empty; the
// caller cannot tell these apart.
QString TicketLookups::clientAccount(const QString& name)
{
    BuildRangeQuery(m_query, QStringLiteral("Clients"), QStringLiteral("NAME"), name, name, {}, {});
    QString account;
    for (m_query.first(); !m_query.eof(); m_query.next()) {
        if (m_query.text(QStringLiteral("NAME")) == name) {
            account = m_query.text(QStringLiteral("ACCOUNT"));
            break;
        }
    }
    m_query.close();
    return account;
}

std::optional<QString> TicketLookups::productPrice(const QString& name)
{
    BuildRangeQuery(m_query, QStringLiteral("Products"), QStringLiteral("NAME"), name, name, {},
                    {});
    std::optional<QString> price;
    for (m_query.first(); !m_query.eof(); m_query.next()) {
        if (m_query.text(QStringLiteral("NAME")) == name) {
            price = m_query.text(QStringLiteral("PRICE1"));
            break;
        }
    }
    m_query.close();
    return price;
}

// zCount sets the length of the 'z' upper bound, so values sorting above that run are left out.
// Empty values are dropped from the list.
QStringList TicketLookups::values(const QString& table, const QString& column, int zCount)
{
    BuildRangeQuery(m_query, table, column, {}, QString(zCount, QLatin1Char('z')),
                    QStringLiteral("DISTINCT"), {});
    QStringList items;
    for (m_query.first(); !m_query.eof(); m_query.next()) {
        const QString value = m_query.text(column);
        if (!value.isEmpty()) {
            items.append(value);
        }
    }
    m_query.close();
    return items;
}

QStringList TicketLookups::clientNames()
{
    // Client names use a bound of 21 'z's, product names the same, and registrations 18.
    return values(QStringLiteral("Clients"), QStringLiteral("NAME"), 21);
}

QStringList TicketLookups::productNames()
{
    return values(QStringLiteral("Products"), QStringLiteral("NAME"), 21);
}

QStringList TicketLookups::registrations()
{
    return values(QStringLiteral("Trucks"), QStringLiteral("REGO"), 18);
}

bool TicketLookups::recordTare(const QString& rego, const QString& weight)
{
    // Only the row with the lowest serial among trucks of this registration is updated. RETURNING
    // serial makes the update yield a row, so isEmpty after open tells whether any truck matched.
    m_query.setSql(QStringLiteral("UPDATE %1 SET %2 = ? WHERE serial = (SELECT serial FROM %1 "
                                  "WHERE %3 = ? ORDER BY serial LIMIT 1) RETURNING serial")
                       .arg(QuoteIdentifier(QStringLiteral("Trucks")),
                            QuoteIdentifier(QStringLiteral("TARE")),
                            QuoteIdentifier(QStringLiteral("REGO"))),
                   {weight, rego});
    m_query.open();
    const bool written = !m_query.isEmpty();
    m_query.close();
    return written;
}

bool TicketLookups::addProduct(const QString& name)
{
    // Names are read against a 19-'z' bound. A second range over the same bound then checks
    // whether the register has any product at all.
    const QStringList names = values(QStringLiteral("Products"), QStringLiteral("NAME"), 19);
    BuildRangeQuery(m_query, QStringLiteral("Products"), QStringLiteral("NAME"), {},
                    QString(19, QLatin1Char('z')), {}, {});
    const bool registerEmpty = m_query.isEmpty();
    m_query.close();
    // Nothing is inserted for an empty name, an empty product register, or a name already in the
    // list.
    if (name.isEmpty() || registerEmpty || names.contains(name)) {
        return false;
    }
    m_query.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                       .arg(QuoteIdentifier(QStringLiteral("Products")),
                            QuoteIdentifier(QStringLiteral("NAME"))),
                   {name});
    // The insert sets only NAME; execSql runs it without reading a result.
    m_query.execSql();
    return true;
}

} // namespace kv
