/*
 * Builds a head-office report by running the ordinary report on each chosen site's database and
 * merging the results, each CSV record gaining a leading Site column. For a goods report over
 * several sites, the goods totals are summed per product into an ALL SITES block.
 */
#include "site_reports.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "db/database.h"
#include "hq/head_office.h"
#include "report_builders.h"
#include "report_choices.h"

#include <map>

namespace kv {

namespace {

// Where a goods total row keeps its figures in its CSV record.
constexpr int TotalMark = 0;
// Both indexes count in the site's own CSV record, since totals are read before the site name is
// prepended.
constexpr int GoodsField = 5;

// A figure of a report's CSV record, as the report wrote it; empty counts 0.
Decimal figure(const QString& text)
{
    if (text.isEmpty()) {
        return {};
    }
    // Scientific notation is accepted too; any text that is not a figure stops the whole report
    // with an Error.
    const std::optional<Decimal> value = Decimal::parseScientific(text);
    if (!value) {
        throw Error(QStringLiteral("'%1' is not a figure of a site's report").arg(text));
    }
    return *value;
}

struct ProductSum
{
    Decimal weight;
    Decimal value;
};

void addAllSitesGoodsTotals(ReportDocument& document, const std::map<QString, ProductSum>& sums)
{
    document.addLine(QString());
    document.addLine(QStringLiteral("ALL SITES"));
    // Only rows from here on are the all-sites totals; std::map hands them over sorted by product
    // name.
    const std::size_t first = document.rows.size();
    for (const auto& [product, sum] : sums) {
        AddGoodsTotalRow(document, product, sum.weight, sum.value);
    }
    for (std::size_t row = first; row < document.rows.size(); ++row) {
        QStringList& csv = document.rows[row].csv;
        // Rows with CSV get "All sites" in the Site column so their fields line up with the
        // per-site records; plain lines stay as they are.
        if (!csv.isEmpty()) {
            csv.prepend(QStringLiteral("All sites"));
        }
    }
    document.addLine(QString());
}

QStringList chosenSites(Database& headOffice, const QString& site)
{
    const QStringList known = SiteNames(headOffice);
    // AllSites asks for every known site; any other name must be a known site or the request
    // fails.
    if (site == AllSites) {
        return known;
    }
    if (known.contains(site)) {
        return {site};
    }
    throw Error(QStringLiteral("The head office has no site named \"%1\".").arg(site));
}

QStringList namesOverSites(Database& headOffice, const QString& site,
                           QStringList (*names)(Database&))
{
    QStringList all;
    for (const QString& name : chosenSites(headOffice, site)) {
        all += names(*OpenSiteDatabase(headOffice, name));
    }
    // Names found at several sites appear once, in sorted order.
    all.removeDuplicates();
    all.sort();
    return all;
}

} // namespace

QStringList SiteClientNames(Database& headOffice, const QString& site)
{
    return namesOverSites(headOffice, site, &ReportClientNames);
}

QStringList SiteProductNames(Database& headOffice, const QString& site)
{
    return namesOverSites(headOffice, site, &ReportProductNames);
}

QStringList ReportSiteNames(Database& database)
{
    try {
        // A closed database or any failure to list sites gives an empty list, which the window
        // reads as not being at a head office.
        return database.isOpen() ? SiteNames(database) : QStringList();
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<ReportDocument> BuildSiteReport(Database& headOffice, const ReportRequest& request,
                                              const QString& site, const ReportProgress& progress)
{
    if (request.kind == ReportKind::Crossings) {
        throw Error(QStringLiteral("The crossings report is read at each site: the head office "
                                   "does not gather crossings."));
    }
    const QStringList sites = chosenSites(headOffice, site);

    std::optional<ReportDocument> combined;
    std::map<QString, ProductSum> sums;
    for (const QString& name : sites) {
        const std::unique_ptr<Database> db = OpenSiteDatabase(headOffice, name);
        std::optional<ReportDocument> report = BuildReport(*db, request, progress);
        // A site that yields no report is skipped; if none yields one, the result is empty.
        if (!report) {
            continue;
        }
        if (!combined) {
            combined = ReportDocument{};
            combined->kind = report->kind;
            combined->twelvePointHeaders = report->twelvePointHeaders;
            combined->csvHeader = QStringList{QStringLiteral("Site")} + report->csvHeader;
            // The Site column shifts every number column one place right: columns 6 and 7 become 7
            // and 8.
            for (const int column : report->csvNumberColumns) {
                combined->csvNumberColumns.append(column + 1);
            }
        }
        combined->addLine(QStringLiteral("SITE: %1").arg(name));
        const QList<int> numbers = report->csvNumberColumns;
        for (ReportRow& row : report->rows) {
            if (row.csv.isEmpty()) {
                combined->rows.push_back(std::move(row));
                continue;
            }
            // Only a goods report with exactly two number columns is summed, the first taken as
            // weight and the second as value.
            if (report->kind == QLatin1String("goods") &&
                row.csv.value(TotalMark) == QLatin1String("Total") && numbers.size() == 2) {
                ProductSum& sum = sums[row.csv.value(GoodsField)];
                sum.weight += figure(row.csv.value(numbers[0]));
                sum.value += figure(row.csv.value(numbers[1]));
            }
            row.csv.prepend(name);
            combined->rows.push_back(std::move(row));
        }
    }
    // The count is of sites asked for, so a single-site choice never gets an ALL SITES block.
    if (combined && combined->kind == QLatin1String("goods") && sites.size() > 1) {
        addAllSitesGoodsTotals(*combined, sums);
    }
    return combined;
}

} // namespace kv
