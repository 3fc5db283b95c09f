/*
 * Looks up a product's stock by name in Products and turns its text into a number. It gives
 * nothing when there is no product, no matching row or no stock text.
 */
#include "vessel_stock.h"

#include "config/settings.h"
#include "core/errors.h"
#include "db/database.h"

namespace kv {

std::optional<double> VesselStock(Database& database, const QString& product)
{
    if (product.isEmpty()) {
        return std::nullopt;
    }
    SqlQuery query(database.connectionName(), QStringLiteral("vesselStock"));
    query.setSql(
        QStringLiteral("SELECT \"NAME\", \"INSTOCK\" FROM \"Products\" WHERE \"NAME\" = ?"),
        {product});
    query.open();
    const QString stock = query.text(QStringLiteral("INSTOCK"));
    // A row whose NAME differs from product in any way, even only in case, counts as not found.
    if (query.isEmpty() || stock.isEmpty() || query.text(QStringLiteral("NAME")) != product) {
        return std::nullopt;
    }
    const std::optional<double> number = NumberFromText(stock);
    if (!number) {
        throw ConversionError(
            QStringLiteral("'%1' is not a valid floating point value").arg(stock));
    }
    return number;
}

} // namespace kv
