#pragma once

#include <QString>

namespace kv {

// Why NAME cannot name a site at the head office; empty when it can. A site
// name becomes part of database, subscription and slot names, so only lower
// case letters, digits and "_" are taken, starting with a letter, at most 30.
QString SiteNameProblem(const QString& name);

// The head office's database that holds the site's tables.
QString SiteDatabaseName(const QString& name);
// The subscription at the head office, and the replication slot it keeps at the site.
QString SiteSubscriptionName(const QString& name);
// The site whose tables a head-office database holds; empty for any other database.
QString SiteOfDatabase(const QString& databaseName);

// The publication a site offers its tables under.
inline const QString SitePublicationName = QStringLiteral("kelvamoran_site");

} // namespace kv
