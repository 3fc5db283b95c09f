/*
 * Sets up a site's side of head-office replication. PublishSite puts the program's tables that
 * exist in the site's schema under the publication, reads wal_level, and returns instructions for
 * the operator. single() runs the one-value catalog lookups it needs.
 */
#include "site_publication.h"

#include "db/database.h"
#include "db/quote_identifier.h"
#include "db/schema.h"
#include "db/site_schema.h"
#include "db/sql_query.h"
#include "site_name.h"

#include <QStringList>

namespace kv {

namespace {

// Returns the first column of the first row, or an empty string when there is no row.
QString single(Database& database, const QString& statement, const QVariantList& values = {})
{
    SqlQuery query(database.connectionName(), QStringLiteral("publication"));
    query.setSql(statement, values);
    query.open();
    return query.isEmpty() ? QString() : query.text(query.fieldName(0));
}

} // namespace

QString PublishSite(Database& database)
{
    const QString schema = SiteSchema(database);
    const QStringList existing = ExistingTables(database);
    QStringList tables;
    // Tables follow SchemaTables order, and those the site's database lacks are left out.
    for (const TableDefinition& table : SchemaTables()) {
        if (existing.contains(table.name)) {
            tables.append(QualifiedTable(schema, table.name));
        }
    }
    const bool published =
        !single(database,
                QStringLiteral("SELECT 1 FROM pg_catalog.pg_publication WHERE pubname = ?"),
                {SitePublicationName})
             .isEmpty();
    // An existing publication gets ALTER ... SET TABLE, which replaces its table list with the
    // tables found now, so running again brings it up to date. A new publication gets CREATE ...
    // FOR TABLE.
    database.execute(QStringLiteral("%1 PUBLICATION %2 %3 TABLE %4")
                         .arg(published ? QStringLiteral("ALTER") : QStringLiteral("CREATE"),
                              QuoteIdentifier(SitePublicationName),
                              published ? QStringLiteral("SET") : QStringLiteral("FOR"),
                              tables.join(QStringLiteral(", "))));

    const QString walLevel = single(database, QStringLiteral("SELECT current_setting(?)"),
                                    {QStringLiteral("wal_level")});
    QStringList lines;
    lines << QStringLiteral("The site offers %1 tables to the head office as publication %2.")
                 .arg(tables.size())
                 .arg(SitePublicationName);
    // Only logical lets a subscriber read changes; any other value is reported along with the
    // change to make.
    if (walLevel == QLatin1String("logical")) {
        lines << QStringLiteral("The server's wal_level is logical, as it must be.");
    } else {
        lines << QStringLiteral("The server's wal_level is %1: set wal_level = logical in its "
                                "postgresql.conf and restart it; until then the head office "
                                "cannot subscribe.")
                     .arg(walLevel);
    }
    lines << QStringLiteral(
                 "The head office connects as a role with the REPLICATION attribute that may "
                 "read these tables; as a superuser of this server, for example:")
          << QStringLiteral("  CREATE ROLE kelvamoran_hq LOGIN REPLICATION PASSWORD '...';")
          << QStringLiteral("  GRANT USAGE ON SCHEMA %1 TO kelvamoran_hq;")
                 .arg(QuoteIdentifier(schema))
          << QStringLiteral("  GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO kelvamoran_hq;")
                 .arg(QuoteIdentifier(schema))
          << QStringLiteral("and a line in pg_hba.conf that lets it in from the head office's "
                            "address.");
    return lines.join(QLatin1Char('\n'));
}

} // namespace kv
