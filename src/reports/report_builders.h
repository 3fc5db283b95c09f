#pragma once

#include "core/decimal.h"
#include "report_document.h"
#include "report_request.h"

#include <optional>

namespace kv {

class Database;
struct CrossingRecord;

// The four reports, read from the database into the lines they write. They
// tell the operator what the report itself has to say (a missing client, a
// missing weight) through the presenter; a figure that is not a number throws
// ConversionError, the operator stopping them throws ReportCancelled.

// Goods report: per product, the tickets of the range and the product's total.
ReportDocument ProductReport(Database& db, const ReportRequest& request,
                             const ReportProgress& progress = {});
// Client report: the client's tickets and a total per product. Nothing when
// no client is chosen ("Select a Client").
std::optional<ReportDocument> ClientReport(Database& db, const ReportRequest& request,
                                           const ReportProgress& progress = {});
// Truck report: weight and value per truck and in all.
ReportDocument TruckReport(Database& db, const ReportRequest& request,
                           const ReportProgress& progress = {});
// Item report: takings per payment type and sales per item and price.
ReportDocument ItemReport(Database& db, const ReportRequest& request,
                          const ReportProgress& progress = {});

// Crossings report: every vehicle that crossed a scale in the range (or only
// those no ticket was saved for), with totals of the weighed, unweighed and
// interrupted ones.
ReportDocument CrossingsReport(Database& db, const ReportRequest& request,
                               const ReportProgress& progress = {});
// How the crossings report and list describe a crossing: "weighed",
// "unweighed", "waiting" (for its ticket), "on the scale", with
// "interrupted, " before it when the scale was lost.
QString CrossingState(const CrossingRecord& crossing);

// A product's total row of the goods report, shown and as a CSV record.
void AddGoodsTotalRow(ReportDocument& document, const QString& product, Decimal weight,
                      Decimal value);

// The report the request names; nothing when the report wrote nothing.
std::optional<ReportDocument> BuildReport(Database& db, const ReportRequest& request,
                                          const ReportProgress& progress = {});

} // namespace kv
