#include "config/settings.h"
#include "db/quote_identifier.h"
#include "number_reader.h"
#include "report_builders.h"
#include "report_rows.h"
#include "report_values.h"

#include <cmath>
#include <vector>

namespace kv {

namespace {

const std::vector<int> TruckPositions{0, -12, 13, 21};

QString money(double value)
{
    return QString::asprintf("$ %6.2f", value);
}

// One pass over the tickets of every truck instead of a statement per truck.
// A truck's tickets come in no particular order, as they did truck by truck,
// so the server need not sort them; the totals are kept per truck.
QString trucksStatement()
{
    const QString rego = QuoteIdentifier(QStringLiteral("REGO"));
    return QStringLiteral("SELECT p.ord, p.%1, t.%2, t.%3, t.%4, t.%5 FROM (SELECT %1, "
                          "row_number() OVER (ORDER BY %1, serial) AS ord FROM %6 WHERE %1 "
                          "BETWEEN ? AND ?) p JOIN %7 t ON t.%1 = p.%1 WHERE t.%8 BETWEEN ? AND "
                          "?")
        .arg(rego, QuoteIdentifier(QStringLiteral("FIRSTWGT")),
             QuoteIdentifier(QStringLiteral("SECONDWGT")),
             QuoteIdentifier(QStringLiteral("PRICETOPAY")),
             QuoteIdentifier(QStringLiteral("TICKETNO")),
             QuoteIdentifier(QStringLiteral("Trucks")), QuoteIdentifier(QStringLiteral("Tickets")),
             QuoteIdentifier(QStringLiteral("DATE")));
}

} // namespace

ReportDocument TruckReport(Database& db, const ReportRequest& request,
                           const ReportProgress& progress)
{
    ReportDocument document;
    document.kind = QStringLiteral("truck");
    document.csvHeader = QStringList{QStringLiteral("Row"), QStringLiteral("Truck ID"),
                                     QStringLiteral("Weight"), QStringLiteral("Units"),
                                     QStringLiteral("Value")};
    document.addLine(QStringLiteral("KELVAMORAN TRUCK REPORT From ") + TitleDate(request.from) +
                     QStringLiteral("  To ") + TitleDate(request.to));
    document.addLine(QString());
    document.addColumns({QStringLiteral("Truck ID"), QStringLiteral("Weight"), QString(),
                         QStringLiteral("Value")},
                        TruckPositions);

    struct Totals
    {
        QString rego;
        double weight = 0.0;
        double value = 0.0;
    };
    std::vector<Totals> trucks; // by truck position, from 0
    const NumberReader numbers;
    ReportRows rows(db, trucksStatement(),
                    {QString::fromLatin1(""), QStringLiteral("zzzzzzzzzzzzzzzzzzzzzzzzzz"),
                     StoredDate(request.from), StoredDate(request.to)},
                    progress);
    while (rows.next()) {
        const int truck = rows.integer(0) - 1;
        if (truck >= static_cast<int>(trucks.size())) {
            trucks.resize(static_cast<std::size_t>(truck) + 1);
        }
        Totals& totals = trucks[static_cast<std::size_t>(truck)];
        if (totals.rego.isEmpty()) {
            totals.rego = rows.text(1);
        }
        const QString ticket = rows.text(5);
        // A ticket still waiting for its second weighing has no load yet.
        if (!rows.text(3).trimmed().isEmpty()) {
            const double first = numbers.require(rows.text(2), [&] {
                return QStringLiteral("first weight of ticket %1").arg(ticket);
            });
            const double second = numbers.require(rows.text(3), [&] {
                return QStringLiteral("second weight of ticket %1").arg(ticket);
            });
            totals.weight += std::abs(second - first);
        }
        totals.value += numbers.require(rows.text(4), [&] {
            return QStringLiteral("value of ticket %1").arg(ticket);
        });
    }

    const QString& units = Settings.Units;
    double grandWeight = 0.0;
    double grandValue = 0.0;
    for (const Totals& totals : trucks) {
        grandWeight += totals.weight;
        grandValue += totals.value;
        if (totals.weight > 0.0) {
            const QStringList texts{totals.rego, FormatWeight(totals.weight, units), units,
                                    money(totals.value)};
            document.addColumns(texts, TruckPositions,
                                QStringList{QStringLiteral("Truck")} + texts);
        }
    }

    document.addLine(QString());
    const QStringList total{QStringLiteral("Total:"), FormatWeight(grandWeight, units), units,
                            money(grandValue)};
    document.addColumns(total, TruckPositions, QStringList{QStringLiteral("Total")} + total);
    return document;
}

} // namespace kv
