/*
 * Manages the per-site databases on the head office's server. SiteNames finds them by database
 * name, and OpenSiteDatabase connects to one with the head office's parameters under a fresh
 * connection name; AddSite, SiteStates and RemoveSite each open such connections. AddSite makes
 * the database, its tables and its subscription in that order, and drops the database again when a
 * later step fails. RemoveSite ends the subscription before dropping the database.
 */
#include "head_office.h"

#include "core/errors.h"
#include "db/db_error.h"
#include "db/quote_identifier.h"
#include "db/site_schema.h"
#include "db/sql_query.h"
#include "site_connection.h"
#include "site_name.h"

namespace kv {

namespace {

// Incremented on every OpenSiteDatabase call and never reset, so two connections to one site still
// get distinct names such as site_north_1 and site_north_2.
int NextConnection = 0;

void checkName(const QString& name)
{
    if (const QString problem = SiteNameProblem(name); !problem.isEmpty()) {
        throw Error(problem);
    }
}

// Names go through QuoteIdentifier, but each type is pasted as read; a table whose key is empty
// gets no PRIMARY KEY clause.
QString createTable(const TableShape& table)
{
    QStringList parts;
    for (const ColumnShape& column : table.columns) {
        parts.append(QuoteIdentifier(column.name) + QLatin1Char(' ') + column.type);
    }
    if (!table.key.isEmpty()) {
        QStringList key;
        for (const QString& column : table.key) {
            key.append(QuoteIdentifier(column));
        }
        parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QLatin1Char(','))));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(QualifiedTable(table.schema, table.name), parts.join(QLatin1Char(',')));
}

void dropSiteDatabase(Database& headOffice, const QString& name)
{
    // IF EXISTS makes a database that is already gone no error, and WITH (FORCE) ends sessions
    // still connected to it instead of failing.
    headOffice.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                           .arg(QuoteIdentifier(SiteDatabaseName(name))));
}

} // namespace

QStringList SiteNames(Database& headOffice)
{
    SqlQuery query(headOffice.connectionName(), QStringLiteral("siteNames"));
    // The backslashes make LIKE match the underscores literally, not as any single character;
    // names that SiteOfDatabase maps to an empty string are skipped.
    query.setSql(QStringLiteral("SELECT datname FROM pg_catalog.pg_database "
                                "WHERE datname LIKE ? ORDER BY datname"),
                 {QStringLiteral("kelvamoran\\_site\\_%")});
    query.open();
    QStringList names;
    for (query.first(); !query.eof(); query.next()) {
        const QString site = SiteOfDatabase(query.text(QStringLiteral("datname")));
        if (!site.isEmpty()) {
            names.append(site);
        }
    }
    return names;
}

std::unique_ptr<Database> OpenSiteDatabase(const Database& headOffice, const QString& name)
{
    checkName(name);
    // Every other connection parameter is the head office's.
    ConnectionParameters parameters = headOffice.parameters();
    parameters.databaseName = SiteDatabaseName(name);
    auto site =
        std::make_unique<Database>(QStringLiteral("site_%1_%2").arg(name).arg(++NextConnection));
    site->open(parameters);
    return site;
}

// Everything up to ReadPublishedTables runs before CREATE DATABASE, so a failure there leaves
// nothing to undo.
void AddSite(Database& headOffice, const QString& name, const QString& conninfo)
{
    checkName(name);
    if (SiteNames(headOffice).contains(name)) {
        throw Error(QStringLiteral("The head office already has a site named %1.").arg(name));
    }
    ConninfoForDisplay(conninfo); // refuses a string libpq cannot read, before anything is made
    {
        // The connection string goes as a literal; quoting it relies on this.
        SqlQuery strings(headOffice.connectionName(), QStringLiteral("strings"));
        strings.setSql(QStringLiteral("SELECT current_setting(?) AS v"),
                       {QStringLiteral("standard_conforming_strings")});
        strings.open();
        if (strings.text(QStringLiteral("v")) != QLatin1String("on")) {
            throw Error(QStringLiteral("The head office's server must have "
                                       "standard_conforming_strings = on."));
        }
    }
    const std::vector<TableShape> tables = ReadPublishedTables(conninfo, SitePublicationName);
    // CREATE DATABASE cannot run inside a transaction block, so a later failure is undone by the
    // catch below dropping the database, not by a rollback.
    headOffice.execute(
        QStringLiteral("CREATE DATABASE %1").arg(QuoteIdentifier(SiteDatabaseName(name))));
    try {
        const std::unique_ptr<Database> site = OpenSiteDatabase(headOffice, name);
        // IF NOT EXISTS lets several tables share a schema; the subscription is made after this
        // transaction, outside it.
        site->inTransaction([&] {
            for (const TableShape& table : tables) {
                site->execute(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1")
                                  .arg(QuoteIdentifier(table.schema)));
                site->execute(createTable(table));
            }
        });
        // The only statement here without bound values that carries a value:
        // CREATE SUBSCRIPTION takes its connection string as a literal.
        site->execute(QStringLiteral("CREATE SUBSCRIPTION %1 CONNECTION %2 PUBLICATION %3")
                          .arg(QuoteIdentifier(SiteSubscriptionName(name)), QuoteLiteral(conninfo),
                               QuoteIdentifier(SitePublicationName)));
    } catch (...) {
        try {
            // The site's connection, scoped to the try block, is already destroyed here. A failing
            // drop is swallowed so that the rethrow reports the error that began the cleanup.
            dropSiteDatabase(headOffice, name);
        } catch (const std::exception&) {
        }
        throw;
    }
}

std::vector<SiteState> SiteStates(Database& headOffice)
{
    std::vector<SiteState> states;
    for (const QString& name : SiteNames(headOffice)) {
        SiteState state;
        state.name = name;
        // A site whose database cannot be opened makes the whole call throw.
        const std::unique_ptr<Database> site = OpenSiteDatabase(headOffice, name);
        SqlQuery query(site->connectionName(), QStringLiteral("siteState"));
        // running tells whether the apply worker (the row with no relid) exists; silence is whole
        // seconds since the later of its two message times; copying counts the tables not yet in
        // state 'r'.
        query.setSql(
            QStringLiteral(
                "SELECT s.subenabled, st.pid IS NOT NULL AS running, "
                "floor(extract(epoch FROM now() - greatest(st.latest_end_time, "
                "st.last_msg_receipt_time)))::bigint AS silence, "
                "(SELECT count(*) FROM pg_catalog.pg_subscription_rel r WHERE r.srsubid = s.oid "
                "AND r.srsubstate <> 'r') AS copying, s.subconninfo "
                "FROM pg_catalog.pg_subscription s LEFT JOIN pg_catalog.pg_stat_subscription st "
                "ON st.subid = s.oid AND st.relid IS NULL WHERE s.subname = ?"),
            {SiteSubscriptionName(name)});
        query.open();
        if (query.isEmpty()) {
            state.state = QStringLiteral("no subscription");
        } else {
            const int copying = query.value(QStringLiteral("copying")).toInt();
            // Checked in this order: a disabled subscription reads disabled whatever else holds,
            // and an enabled one with a worker and 3 tables not ready reads copying 3 tables.
            if (!query.value(QStringLiteral("subenabled")).toBool()) {
                state.state = QStringLiteral("disabled");
            } else if (!query.value(QStringLiteral("running")).toBool()) {
                state.state = QStringLiteral("link down");
            } else if (copying > 0) {
                state.state = QStringLiteral("copying %1 tables").arg(copying);
            } else {
                state.state = QStringLiteral("streaming");
            }
            const QVariant silence = query.value(QStringLiteral("silence"));
            // NULL when no worker row joined or when neither time is set.
            state.silence = silence.isNull() ? -1 : silence.toLongLong();
            // A stored string that ConninfoForDisplay rejects leaves source empty instead of
            // failing the listing.
            try {
                state.source = ConninfoForDisplay(query.text(QStringLiteral("subconninfo")));
            } catch (const Error&) {
            }
        }
        states.push_back(state);
    }
    return states;
}

QString RemoveSite(Database& headOffice, const QString& name)
{
    checkName(name);
    if (!SiteNames(headOffice).contains(name)) {
        throw Error(QStringLiteral("The head office has no site named %1.").arg(name));
    }
    QString note;
    {
        const std::unique_ptr<Database> site = OpenSiteDatabase(headOffice, name);
        SqlQuery query(site->connectionName(), QStringLiteral("subscription"));
        query.setSql(QStringLiteral("SELECT 1 FROM pg_catalog.pg_subscription WHERE subname = ?"),
                     {SiteSubscriptionName(name)});
        query.open();
        if (!query.isEmpty()) {
            const QString subscription = QuoteIdentifier(SiteSubscriptionName(name));
            // Disabling first is needed for slot_name to be set to NONE below.
            site->execute(QStringLiteral("ALTER SUBSCRIPTION %1 DISABLE").arg(subscription));
            try {
                // Drops the slot at the site too, so the site keeps no changes for nobody.
                site->execute(QStringLiteral("DROP SUBSCRIPTION %1").arg(subscription));
            } catch (const DbError&) {
                // On a database error the subscription is detached from its slot and dropped
                // locally, and the note gives the operator the slot name; other exceptions
                // propagate.
                site->execute(QStringLiteral("ALTER SUBSCRIPTION %1 SET (slot_name = NONE)")
                                  .arg(subscription));
                site->execute(QStringLiteral("DROP SUBSCRIPTION %1").arg(subscription));
                note = QStringLiteral("The site could not be reached: its replication slot %1 "
                                      "still keeps changes for the head office. Drop it at the "
                                      "site with SELECT pg_drop_replication_slot('%1');")
                           .arg(SiteSubscriptionName(name));
            }
        }
        // Closed first, so this program's own session is not one that FORCE has to end.
        site->close();
    }
    dropSiteDatabase(headOffice, name);
    return note;
}

} // namespace kv
