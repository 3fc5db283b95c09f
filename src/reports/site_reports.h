#pragma once

#include "report_document.h"
#include "report_request.h"

#include <QString>
#include <optional>

namespace kv {

class Database;

// At a head office: the report of one site, or of every site ("all"), each
// under its name and with its own totals; for all sites the goods report
// ends with every product's total over the sites. CSV records begin with the
// site's name ("All sites" for those totals). Nothing when no site wrote
// anything. Throws Error for a site the head office does not have.
std::optional<ReportDocument> BuildSiteReport(Database& headOffice, const ReportRequest& request,
                                              const QString& site,
                                              const ReportProgress& progress = {});

// The clients and the products the report window offers for one site or all
// ("all"): every name any of them has, once, in order.
QStringList SiteClientNames(Database& headOffice, const QString& site);
QStringList SiteProductNames(Database& headOffice, const QString& site);

// The sites a report window may choose from: none when the database is no
// head office's (or cannot tell).
QStringList ReportSiteNames(Database& database);

// The word that stands for every site.
inline const QString AllSites = QStringLiteral("all");

} // namespace kv
