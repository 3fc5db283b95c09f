/*
 * Finds the schema the site's tables live in from current_schema(), and builds schema-qualified
 * table names with it.
 */
#include "site_schema.h"

#include "core/errors.h"
#include "database.h"
#include "quote_identifier.h"
#include "sql_query.h"

namespace kv {

QString SiteSchema(Database& database)
{
    SqlQuery query(database.connectionName(), QStringLiteral("siteSchema"));
    query.setSql(QStringLiteral("SELECT current_schema()"));
    query.open();
    query.first();
    // current_schema() gives NULL when the search path is empty; NULL converts to an empty string,
    // which triggers the throw below.
    const QString schema = query.eof() ? QString() : query.valueAt(query.recNo(), 0).toString();
    if (schema.isEmpty()) {
        throw Error(QStringLiteral("The database connection has no schema for the site's tables "
                                   "(its search path is empty)."));
    }
    return schema;
}

QString QualifiedTable(const QString& schema, const QString& table)
{
    // Schema site and table Tickets give "site"."Tickets".
    return QuoteIdentifier(schema) + QLatin1Char('.') + QuoteIdentifier(table);
}

} // namespace kv
