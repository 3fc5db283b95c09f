#pragma once

#include "db/sql_query.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kv {

class Database;

// What the ticket window reads from a truck of the register.
struct TruckRecord
{
    QString rego;
    QString tare;
    QString client;
    QString account;
    QString driver;
    QString goods;
};

// The registers as the ticket window reads them: trucks, clients and products.
class TicketLookups final
{
public:
    explicit TicketLookups(Database& database);

    // The first truck whose registration is exactly rego.
    std::optional<TruckRecord> truck(const QString& rego);
    // The account of the client named exactly name; empty when there is none.
    QString clientAccount(const QString& name);
    // PRICE1 of the product named exactly name, if there is one.
    std::optional<QString> productPrice(const QString& name);

    // The lists of the ticket window's boxes, each value once, in sort order.
    QStringList clientNames();
    QStringList productNames();
    QStringList registrations();

    // Stores weight as the tare of the truck with this registration; false
    // (nothing written) when no truck has it.
    bool recordTare(const QString& rego, const QString& weight);
    // Adds a product of this name (other columns empty) when the register has
    // products but none of this name; true when it was added.
    bool addProduct(const QString& name);

private:
    QStringList values(const QString& table, const QString& column, int zCount);

    SqlQuery m_query;
};

} // namespace kv
