/*
 * Maps each report kind to its command-line word and its window name through one table, and sends
 * a request to the builder of its kind.
 */
#include "report_request.h"

#include "report_builders.h"

#include <array>

namespace kv {

namespace {

struct KindNames
{
    ReportKind kind;
    const char* word;
    const char* name;
};

// The entries must stay in the enum's order, Goods to Crossings, because namesOf indexes the table
// by the enum's value: Truck, value 2, reads the third entry.
constexpr std::array<KindNames, 5> Kinds{{{ReportKind::Goods, "goods", "Product Report"},
                                          {ReportKind::Client, "client", "Client Report"},
                                          {ReportKind::Truck, "truck", "Truck Report"},
                                          {ReportKind::Item, "item", "Item Report"},
                                          {ReportKind::Crossings, "crossings", "Crossings"}}};

const KindNames& namesOf(ReportKind kind)
{
    return Kinds[static_cast<std::size_t>(kind)];
}

} // namespace

QString ReportKindWord(ReportKind kind)
{
    return QString::fromLatin1(namesOf(kind).word);
}

// A linear search over the five entries; the match is exact and case-sensitive, so "Goods" finds
// nothing and gives an empty optional.
std::optional<ReportKind> ReportKindFromWord(const QString& word)
{
    for (const KindNames& names : Kinds) {
        if (word == QLatin1String(names.word)) {
            return names.kind;
        }
    }
    return std::nullopt;
}

QString ReportKindName(ReportKind kind)
{
    return QString::fromLatin1(namesOf(kind).name);
}

std::optional<ReportKind> ReportKindFromName(const QString& name)
{
    for (const KindNames& names : Kinds) {
        if (name == QLatin1String(names.name)) {
            return names.kind;
        }
    }
    return std::nullopt;
}

std::optional<ReportDocument> BuildReport(Database& db, const ReportRequest& request,
                                          const ReportProgress& progress)
{
    switch (request.kind) {
    case ReportKind::Goods:
        return ProductReport(db, request, progress);
    case ReportKind::Client:
        return ClientReport(db, request, progress);
    case ReportKind::Truck:
        return TruckReport(db, request, progress);
    case ReportKind::Item:
        return ItemReport(db, request, progress);
    case ReportKind::Crossings:
        return CrossingsReport(db, request, progress);
    }
    // Reached only for a kind outside the five named values, which gets no report rather than a
    // guess.
    return std::nullopt;
}

} // namespace kv
