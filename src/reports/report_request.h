#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace kv {

enum class ReportKind
{
    Goods,
    Client,
    Truck,
    Item,
    Crossings
};

// What the operator asked for in the report window (or on the command line).
struct ReportRequest
{
    ReportKind kind = ReportKind::Goods;
    QDate from;
    QDate to;
    QString client;                          // client report only
    QString product = QStringLiteral("All"); // client report goods filter
    bool detailed = true;
    bool unweighedOnly = false; // crossings report only
    // The moment a crossing's wait for its ticket is judged against; now when invalid.
    QDateTime now;
};

// "goods", "client", "truck", "item", "crossings": the command-line word and the file-name part.
QString ReportKindWord(ReportKind kind);
std::optional<ReportKind> ReportKindFromWord(const QString& word);
// The names the report window lists: "Product Report", "Client Report", ...
QString ReportKindName(ReportKind kind);
std::optional<ReportKind> ReportKindFromName(const QString& name);

// Called every so many rows read; returning false stops the report.
using ReportProgress = std::function<bool(int rowsRead)>;

// Thrown when the operator stops a report before it is complete.
struct ReportCancelled
{
};

} // namespace kv
