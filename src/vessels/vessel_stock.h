#pragma once

#include <QString>
#include <optional>

namespace kv {

class Database;

// The stock of the product a vessel holds: nothing when the vessel has no
// product, the product is not in Products or its stock is empty. A stock that
// is not a number throws ConversionError.
std::optional<double> VesselStock(Database& database, const QString& product);

} // namespace kv
