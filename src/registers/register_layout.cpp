/*
 * Gives the three registers their table, key column, saved columns, listing bound and operator
 * questions.
 */
#include "register_layout.h"

namespace kv {

namespace {

// Builds the upper bound for listing keys: zs(3) gives "zzz". A key that sorts after that string,
// such as "zzzz", is not listed.
QString zs(int count)
{
    return QString(count, QLatin1Char('z'));
}

} // namespace

// "Goods" keeps its mixed case. Records are keyed by these exact names, and the trucks window uses
// the same spelling.
RegisterLayout TrucksLayout()
{
    return {QStringLiteral("Trucks"),
            QStringLiteral("REGO"),
            {QStringLiteral("REGO"), QStringLiteral("CLIENTNAME"), QStringLiteral("TARE"),
             QStringLiteral("CAPACITY"), QStringLiteral("DRIVER"), QStringLiteral("ACCOUNT"),
             QStringLiteral("Goods")},
            zs(20),
            QStringLiteral("TRUCK ALREADY EXISTS - OVERWRITE WITH NEW DETAILS?"),
            QStringLiteral("DELETE THIS TRUCK?")};
}

RegisterLayout ClientsLayout()
{
    return {QStringLiteral("Clients"),
            QStringLiteral("NAME"),
            {QStringLiteral("NAME"), QStringLiteral("ACCOUNT"), QStringLiteral("STREET"),
             QStringLiteral("CITY"), QStringLiteral("POSTCODE"), QStringLiteral("PHONE"),
             QStringLiteral("FAX")},
            zs(15),
            QStringLiteral("CLIENT ALREADY EXISTS - OVERWRITE WITH NEW DETAILS?"),
            QStringLiteral("DELETE THIS CLIENT?")};
}

RegisterLayout ProductsLayout()
{
    // INSTOCK is left out: the stock update owns it and a save must keep it.
    return {QStringLiteral("Products"),
            QStringLiteral("NAME"),
            {QStringLiteral("NAME"), QStringLiteral("CODE"), QStringLiteral("PRICE1")},
            zs(26),
            QStringLiteral("PRODUCT ALREADY EXISTS - OVERWRITE WITH NEW DETAILS?"),
            QStringLiteral("DELETE THIS PRODUCT?")};
}

} // namespace kv
