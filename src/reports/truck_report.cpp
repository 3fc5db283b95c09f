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

QString ticketColumn(const char* name)
{
    return QStringLiteral("t.") + QuoteIdentifier(QString::fromLatin1(name));
}

} // namespace

ReportDocument TruckReport(Database& db, const ReportRequest& request,
                           const ReportProgress& progress)
{
    ReportDocument document;
    document.kind = QStringLiteral("truck");
    document.csvHeader =
        QStringList{QStringLiteral("Row"), QStringLiteral("Truck ID"), QStringLiteral("Weight"),
                    QStringLiteral("Units"), QStringLiteral("Value")};
    document.addLine(QStringLiteral("KELVAMORAN TRUCK REPORT From ") + TitleDate(request.from) +
                     QStringLiteral("  To ") + TitleDate(request.to));
    document.addLine(QString());
    document.addColumns(
        {QStringLiteral("Truck ID"), QStringLiteral("Weight"), QString(), QStringLiteral("Value")},
        TruckPositions);

    struct Totals
    {
        QString rego;
        double weight = 0.0;
        double value = 0.0;
    };
    std::vector<Totals> trucks; // by truck position, from 0
    const auto totalsOf = [&trucks](int ord, const QString& rego) -> Totals& {
        const auto index = static_cast<std::size_t>(ord - 1);
        if (index >= trucks.size()) {
            trucks.resize(index + 1);
        }
        Totals& totals = trucks[index];
        if (totals.rego.isEmpty()) {
            totals.rego = rego;
        }
        return totals;
    };

    // One pass over the tickets of every truck instead of a statement per
    // truck; a truck's tickets had no order, so none is asked for. Where the
    // server reads plain decimal texts as this program does, it totals the
    // tickets whose figures are all such texts (or empty), and only the others
    // come to the program to be judged one by one.
    const NumberReader numbers;
    const bool serverTotals = numbers.serverReadsAlike();
    const QString first = ticketColumn("FIRSTWGT");
    const QString second = ticketColumn("SECONDWGT");
    const QString price = ticketColumn("PRICETOPAY");
    const QString pattern = NumberReader::plainDecimalPattern();
    // Each "?" of these takes the pattern.
    const QString weightPlain =
        serverTotals
            ? QStringLiteral("COALESCE(%2 ~ ? AND (btrim(COALESCE(%1, '')) = '' OR %1 ~ ?), false)")
                  .arg(first, second)
            : QStringLiteral("false");
    const QString weightBlank = QStringLiteral("btrim(COALESCE(%1, '')) = ''").arg(second);
    const QString pricePlain = serverTotals ? QStringLiteral("COALESCE(%1 ~ ?, false)").arg(price)
                                            : QStringLiteral("false");
    const QString priceBlank = QStringLiteral("btrim(COALESCE(%1, '')) = ''").arg(price);
    const int patternCount = serverTotals ? 3 : 0;
    QVariantList patterns;
    for (int i = 0; i < patternCount; ++i) {
        patterns << pattern;
    }
    const QString rego = QuoteIdentifier(QStringLiteral("REGO"));
    const QString from =
        QStringLiteral(
            " FROM (SELECT %1, row_number() OVER (ORDER BY %1, serial) AS ord FROM %2 "
            "WHERE %1 BETWEEN ? AND ?) p JOIN %3 t ON t.%1 = p.%1 WHERE %4 BETWEEN ? AND ?")
            .arg(rego, QuoteIdentifier(QStringLiteral("Trucks")),
                 QuoteIdentifier(QStringLiteral("Tickets")), ticketColumn("DATE"));
    const QVariantList range{QString::fromLatin1(""), QStringLiteral("zzzzzzzzzzzzzzzzzzzzzzzzzz"),
                             StoredDate(request.from), StoredDate(request.to)};

    if (serverTotals) {
        ReportRows sums(
            db,
            QStringLiteral("SELECT p.ord, p.%1, sum(CASE WHEN %2 THEN abs(%3::numeric - "
                           "COALESCE(NULLIF(btrim(%4), ''), '0')::numeric) END), sum(CASE WHEN %5 "
                           "THEN %6::numeric END)")
                    .arg(rego, weightPlain, second, first, pricePlain, price) +
                from + QStringLiteral(" GROUP BY p.ord, p.%1").arg(rego),
            patterns + range, progress);
        while (sums.next()) {
            Totals& totals = totalsOf(sums.integer(0), sums.text(1));
            totals.weight += sums.number(2);
            totals.value += sums.number(3);
        }
    }

    const QString weightDone = QStringLiteral("(%1 OR %2)").arg(weightPlain, weightBlank);
    const QString priceDone = QStringLiteral("(%1 OR %2)").arg(pricePlain, priceBlank);
    ReportRows rows(
        db,
        QStringLiteral("SELECT p.ord, p.%1, %2, %3, %4, %5, %6, %7")
                .arg(rego, first, second, price, ticketColumn("TICKETNO"), weightDone, priceDone) +
            from + QStringLiteral(" AND NOT (%1 AND %2)").arg(weightDone, priceDone),
        patterns + range + patterns, progress);
    while (rows.next()) {
        Totals& totals = totalsOf(rows.integer(0), rows.text(1));
        const QString ticket = rows.text(5);
        // A ticket still waiting for its second weighing has no load yet.
        if (!rows.flag(6) && !rows.text(3).trimmed().isEmpty()) {
            const double firstWeight = numbers.require(rows.text(2), [&] {
                return QStringLiteral("first weight of ticket %1").arg(ticket);
            });
            const double secondWeight = numbers.require(rows.text(3), [&] {
                return QStringLiteral("second weight of ticket %1").arg(ticket);
            });
            totals.weight += std::abs(secondWeight - firstWeight);
        }
        if (!rows.flag(7)) {
            totals.value += numbers.require(
                rows.text(4), [&] { return QStringLiteral("value of ticket %1").arg(ticket); });
        }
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
