#pragma once

#include "db/database.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kv {

// A head office gathers the tickets of its sites through PostgreSQL's logical
// replication: per site one database on the head office's server, holding
// the site's tables exactly as the site names them (a subscription cannot
// put them anywhere else), fed by a subscription to the site's publication.
// The site's replication slot keeps its changes while the link is down. All
// of it runs as a superuser of the head office's server (PostgreSQL 15 lets
// only superusers create subscriptions).

// The sites the head office's server holds, by name.
QStringList SiteNames(Database& headOffice);

// A connection to the database that holds the site's tables, as the head
// office's connection is made.
std::unique_ptr<Database> OpenSiteDatabase(const Database& headOffice, const QString& name);

// Makes the site's database with the site's tables (read from the site) and
// the subscription that fills it, existing tickets first. The connection
// string is the site's as libpq reads it. Throws Error/DbError; a failed
// addition leaves nothing behind.
void AddSite(Database& headOffice, const QString& name, const QString& conninfo);

struct SiteState
{
    QString name;
    QString state;       // "streaming", "copying N tables", "link down", "disabled"
    qint64 silence = -1; // seconds since the site last reported; -1 when never
    QString source;      // the site's connection, without its password
};
std::vector<SiteState> SiteStates(Database& headOffice);

// Ends the subscription (its slot at the site goes with it when the site can
// be reached) and drops the site's database. Returns what the operator must
// still do: the slot's name when the site could not be reached.
QString RemoveSite(Database& headOffice, const QString& name);

} // namespace kv
