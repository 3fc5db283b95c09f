/*
 * Builds the client report. It checks that a client is chosen, writes the title, and sets up a
 * zero total for each product in the Products register. When the client exists, it reads the
 * client's tickets in the date range. Each ticket adds its net, negated when column 6 holds "O",
 * and its value to the entry for its goods name, and may add a detail row. A total line then
 * follows for each product with a nonzero weight or value. Goods not in the register appear only
 * in detail rows.
 */
#include "config/settings.h"
#include "core/decimal.h"
#include "core/locale_decimal_reader.h"
#include "db/quote_identifier.h"
#include "report_builders.h"
#include "report_rows.h"
#include "report_values.h"
#include "ticket_detail_row.h"
#include "ui/presenter.h"

#include <QHash>
#include <vector>

namespace kv {

namespace {

// Holds one product's running sums while tickets are read.
struct GoodsEntry
{
    QString name;
    Decimal weight;
    Decimal value;
};

// Every product, in name order, with its totals at 0. As many entries as
// there are products: none is left out however many there are.
std::vector<GoodsEntry> goodsTable(Database& db)
{
    // The quoted name is used in the select list, the range and the ordering.
    const QString name = QuoteIdentifier(QStringLiteral("NAME"));
    ReportRows rows(db,
                    QStringLiteral("SELECT %1 FROM %2 WHERE %1 BETWEEN ? AND ? ORDER BY %1, serial")
                        .arg(name, QuoteIdentifier(QStringLiteral("Products"))),
                    {QString::fromLatin1(""), QStringLiteral("zzzzzzzzzzzzzzzzzzzzz")});
    std::vector<GoodsEntry> table;
    while (rows.next()) {
        GoodsEntry entry;
        entry.name = rows.text(0);
        table.push_back(entry);
    }
    return table;
}

bool clientExists(Database& db, const QString& client)
{
    ReportRows rows(db,
                    QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                        .arg(QuoteIdentifier(QStringLiteral("Clients")),
                             QuoteIdentifier(QStringLiteral("NAME"))),
                    {client});
    // True when a row has NAME equal to the client, matched exactly.
    return rows.next();
}

QString ticketsStatement()
{
    QStringList columns;
    for (const QString& column : TicketDetailRow::columns()) {
        columns << QuoteIdentifier(column);
    }
    const QString date = QuoteIdentifier(QStringLiteral("DATE"));
    // Rows come in date order, with tickets on the same date in serial order. Detail lines follow
    // that order.
    return QStringLiteral(
               "SELECT %1 FROM %2 WHERE %3 = ? AND %4 BETWEEN ? AND ? ORDER BY %4, serial")
        .arg(columns.join(QStringLiteral(", ")), QuoteIdentifier(QStringLiteral("Tickets")),
             QuoteIdentifier(QStringLiteral("CLIENTNAME")), date);
}

} // namespace

std::optional<ReportDocument> ClientReport(Database& db, const ReportRequest& request,
                                           const ReportProgress& progress)
{
    // An empty client stops the report before any query.
    if (request.client.isEmpty()) {
        ShowMessageBox(QStringLiteral("Select a Client"));
        return std::nullopt;
    }
    ReportDocument document;
    document.kind = QStringLiteral("client");
    document.twelvePointHeaders = true;
    document.csvHeader = TicketDetailRow::csvHeader();
    document.csvNumberColumns = TicketDetailRow::csvNumberColumns();
    document.addLine(QStringLiteral("CLIENT REPORT    From ") + TitleDate(request.from) +
                     QStringLiteral("  To ") + TitleDate(request.to) +
                     QStringLiteral("    Client: ") + request.client);
    document.addLine(QString());

    std::vector<GoodsEntry> goods = goodsTable(db);
    // When names repeat in Products, only the first entry collects totals. The later ones stay at
    // zero and print no line.
    QHash<QString, std::size_t> entryOf; // the first entry of each name
    for (std::size_t i = 0; i < goods.size(); ++i) {
        if (!entryOf.contains(goods[i].name)) {
            entryOf.insert(goods[i].name, i);
        }
    }

    // For an unknown client, no tickets are read and no detail headings are added. Every total
    // stays zero, so only the title and blank lines remain.
    if (clientExists(db, request.client)) {
        if (request.detailed) {
            document.addColumns(TicketDetailRow::headings(), TicketDetailRow::ClientPositions);
        }
        const LocaleDecimalReader numbers = LocaleDecimalReader::forStoredFigures();
        // Only the exact text "All" selects every product. Any other value must equal the ticket's
        // goods name exactly.
        const bool allGoods = request.product == QLatin1String("All");
        ReportRows rows(db, ticketsStatement(),
                        {request.client, StoredDate(request.from), StoredDate(request.to)},
                        progress);
        while (rows.next()) {
            // Column positions follow TicketDetailRow::columns(): 2 is the ticket, 4 the goods, 5
            // the net, 6 the direction mark, 7 the value.
            const QString goodsName = rows.text(4);
            if (!allGoods && goodsName != request.product) {
                continue;
            }
            const QString ticket = rows.text(2);
            // Goods without a product entry add nothing to the totals, but their detail row is
            // still written.
            if (const auto entry = entryOf.constFind(goodsName); entry != entryOf.constEnd()) {
                GoodsEntry& totals = goods[*entry];
                const Decimal net = numbers.require(
                    rows.text(5), [&] { return QStringLiteral("net of ticket %1").arg(ticket); });
                // For example, a net of 20 followed by an "O" ticket with a net of 12.5 leaves the
                // weight at 7.5.
                totals.weight += rows.text(6) == QLatin1String("O") ? -net : net;
                totals.value += numbers.require(
                    rows.text(7), [&] { return QStringLiteral("value of ticket %1").arg(ticket); });
            }
            if (request.detailed) {
                // The detail texts are read from column 0 onward, with the same number reader used
                // for the totals.
                TicketDetailRow::Texts texts = TicketDetailRow::read(rows, 0, numbers);
                document.addColumns(std::move(texts.shown), TicketDetailRow::ClientPositions,
                                    std::move(texts.csv));
            }
        }
    }

    document.addLine(QString());
    const QString& units = Settings.Units;
    for (const GoodsEntry& entry : goods) {
        // A product whose "O" and other nets cancel to zero, and whose value is zero, gets no
        // line.
        if (entry.weight != Decimal() || entry.value != Decimal()) {
            const QString weight = FormatWeight(entry.weight, units);
            // The shown line puts "$" before the amount. The CSV line comes from csvTotal, which
            // receives the Decimal value itself.
            document.addColumns(
                {entry.name, weight, units, QStringLiteral("$") + FormatAmount(entry.value)},
                TicketDetailRow::TotalPositions,
                TicketDetailRow::csvTotal(entry.name, weight, units, entry.value));
        }
    }
    return document;
}

} // namespace kv
