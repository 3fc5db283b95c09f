#include "config/settings.h"
#include "db/quote_identifier.h"
#include "report_builders.h"
#include "report_rows.h"
#include "report_values.h"

#include <cmath>

namespace kv {

namespace {

const std::vector<int> TruckPositions{0, -12, 13, 21};

QString money(double value)
{
    return QString::asprintf("$ %6.2f", value);
}

// One pass over the tickets of every truck, trucks in registration order.
QString trucksStatement()
{
    const QString rego = QuoteIdentifier(QStringLiteral("REGO"));
    return QStringLiteral("SELECT p.ord, p.%1, t.%2, t.%3, t.%4, t.%5 FROM (SELECT %1, "
                          "row_number() OVER (ORDER BY %1, serial) AS ord FROM %6 WHERE %1 "
                          "BETWEEN ? AND ?) p JOIN %7 t ON t.%1 = p.%1 WHERE t.%8 BETWEEN ? AND "
                          "? ORDER BY p.ord, t.%8, t.serial")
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

    const QString& units = Settings.Units;
    double grandWeight = 0.0;
    double grandValue = 0.0;
    QString truck;
    QString rego;
    double weight = 0.0;
    double value = 0.0;
    const auto closeTruck = [&] {
        if (truck.isEmpty()) {
            return;
        }
        grandWeight += weight;
        grandValue += value;
        if (weight > 0.0) {
            const QStringList texts{rego, FormatWeight(weight, units), units, money(value)};
            document.addColumns(texts, TruckPositions, QStringList{QStringLiteral("Truck")} + texts);
        }
    };

    ReportRows rows(db, trucksStatement(),
                    {QString::fromLatin1(""), QStringLiteral("zzzzzzzzzzzzzzzzzzzzzzzzzz"),
                     StoredDate(request.from), StoredDate(request.to)},
                    progress);
    while (rows.next()) {
        if (const QString ord = rows.text(0); ord != truck) {
            closeTruck();
            truck = ord;
            rego = rows.text(1);
            weight = 0.0;
            value = 0.0;
        }
        const QString ticket = rows.text(5);
        // A ticket still waiting for its second weighing has no load yet.
        if (!rows.text(3).trimmed().isEmpty()) {
            const double first = RequireNumber(
                rows.text(2), QStringLiteral("first weight of ticket %1").arg(ticket));
            const double second = RequireNumber(
                rows.text(3), QStringLiteral("second weight of ticket %1").arg(ticket));
            weight += std::abs(second - first);
        }
        value += RequireNumber(rows.text(4), QStringLiteral("value of ticket %1").arg(ticket));
    }
    closeTruck();

    document.addLine(QString());
    const QStringList total{QStringLiteral("Total:"), FormatWeight(grandWeight, units), units,
                            money(grandValue)};
    document.addColumns(total, TruckPositions, QStringList{QStringLiteral("Total")} + total);
    return document;
}

} // namespace kv
