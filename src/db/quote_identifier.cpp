/*
 * Quotes a name as an SQL identifier; for example my"col becomes "my""col".
 */
#include "quote_identifier.h"

namespace kv {

QString QuoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace kv
