#include "database_setup.h"

#include "audit_schema.h"
#include "config/settings.h"
#include "config/settings_store.h"
#include "crossing_store.h"
#include "database.h"
#include "db_error.h"
#include "operator_register.h"
#include "picture_store.h"
#include "query_builders.h"
#include "quote_identifier.h"
#include "schema.h"

#include <QtGlobal>
#include <functional>

namespace kv {

namespace {

bool databaseExists(Database& database, const QString& name)
{
    SqlQuery query(database.connectionName(), QStringLiteral("databaseProbe"));
    query.setSql(QStringLiteral("SELECT 1 FROM pg_catalog.pg_database WHERE datname = ?"), {name});
    query.open();
    return !query.isEmpty();
}

// Missing indexes only slow the searches down: told once, in the log, never in
// the way of the start.
void logIndexFailures(const SchemaChanges& changes)
{
    const QString report = IndexFailureReport(changes);
    if (!report.isEmpty()) {
        qWarning().noquote() << report;
    }
}

void storeDatabaseName(const ConnectOptions& options)
{
    const std::unique_ptr<SettingsStore> store = OpenSettingsStore();
    store->createKey(SettingsKey);
    store->writeText(SettingsKey, QStringLiteral("SQLDatabaseName"), ProgramDatabaseName);
    if (!store->commit()) {
        const QString message = QStringLiteral("Unable to write to system registry");
        if (options.showMessage) {
            options.showMessage(message);
        } else {
            qWarning().noquote() << message;
        }
    }
}

} // namespace

bool SetupDatabases(Database& database, const ConnectOptions& options)
{
    if (ConnectDatabase(database, ProgramDatabaseName, options) == QLatin1String("Fail")) {
        return false;
    }

    bool inPlace = true;
    try {
        BuildRangeQuery(database.tbTickets(), QStringLiteral("Tickets"), QStringLiteral("DATE"), {},
                        {}, {}, {});
    } catch (const DbError&) {
        inPlace = false;
    }
    if (inPlace) {
        // A site from before the audit trail gets it on its next start.
        database.inTransaction([&] {
            CreateMissingAuditTrail(database);
            CreateMissingOperatorsTable(database);
        });
        // Crossings and pictures are added on: a workstation role that may not
        // create tables still starts, without them until the owner starts once.
        const auto addOn = [&](const std::function<bool(Database&)>& create, const QString& table,
                               const QString& without) {
            try {
                database.inTransaction([&] { create(database); });
            } catch (const DbError& error) {
                qWarning().noquote()
                    << QStringLiteral("The table \"%1\" could not be made (%2); %3 not kept "
                                      "until the program is started once as the tables' owner.")
                           .arg(table, error.message(), without);
            }
        };
        addOn(CreateMissingCrossingTables, CrossingsTable, QStringLiteral("crossings are"));
        addOn(CreateMissingPictureTable, PicturesTable, QStringLiteral("camera pictures are"));
        logIndexFailures(CreateMissingIndexes(database));
        return true;
    }

    database.tbTickets().close();
    if (database.parameters().databaseName != ProgramDatabaseName) {
        // A database left without its tables is completed rather than created again.
        if (!databaseExists(database, ProgramDatabaseName)) {
            // Without the right to give it away, the database stays the connected role's.
            const QString owner =
                MayGiveOwnershipTo(database, TableOwnerRole)
                    ? QStringLiteral(" WITH OWNER = %1 ").arg(QuoteIdentifier(TableOwnerRole))
                    : QString();
            database.execute(QStringLiteral("CREATE DATABASE %1 %2")
                                 .arg(QuoteIdentifier(ProgramDatabaseName), owner));
        }
        ConnectionParameters parameters = database.parameters();
        parameters.databaseName = ProgramDatabaseName;
        database.open(parameters);
    }
    logIndexFailures(CreateMissingSchema(database));
    storeDatabaseName(options);
    return true;
}

} // namespace kv
