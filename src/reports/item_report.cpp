/*
 * Builds the item report from one pass over the item transactions between the requested dates.
 * That pass adds up takings, tax and the totals of each known pay type, and counts each sale
 * against the item and price description it was sold under. Items are read first into a table in
 * name order, indexed by name, so each transaction finds its entry without another query. The
 * document then gets the pay-type lines, the takings and tax totals, one line per item description
 * with sales, and a closing rule.
 */
#include "core/decimal.h"
#include "core/locale_decimal_reader.h"
#include "db/quote_identifier.h"
#include "report_builders.h"
#include "report_rows.h"
#include "report_values.h"

#include <QHash>
#include <array>
#include <vector>

namespace kv {

namespace {

// Slots per item: each item has five price descriptions, each with its own sale count and amount.
constexpr int PriceCount = 5;

struct ItemEntry
{
    QString name;
    std::array<QString, PriceCount> descriptions;
    std::array<int, PriceCount> counts{};
    std::array<Decimal, PriceCount> values{};
};

// Every item in name order; as many entries as there are items.
std::vector<ItemEntry> itemTable(Database& db)
{
    // Column 0 is the item name and columns 1 to 5 its price descriptions, the order in which the
    // loop below reads them back.
    QStringList columns{QuoteIdentifier(QStringLiteral("Name"))};
    for (int i = 1; i <= PriceCount; ++i) {
        columns << QuoteIdentifier(QStringLiteral("Price %1 Desc").arg(i));
    }
    ReportRows rows(db,
                    QStringLiteral("SELECT %1 FROM %2 WHERE %3 BETWEEN ? AND ? ORDER BY %3, serial")
                        .arg(columns.join(QStringLiteral(", ")),
                             QuoteIdentifier(QStringLiteral("Items")), columns.first()),
                    {QString::fromLatin1(""), QStringLiteral("zzzzzzzzzzzzzzzzzzz")});
    std::vector<ItemEntry> table;
    while (rows.next()) {
        ItemEntry entry;
        entry.name = rows.text(0);
        for (int i = 0; i < PriceCount; ++i) {
            entry.descriptions[i] = rows.text(i + 1);
        }
        table.push_back(std::move(entry));
    }
    return table;
}

// Columns 0 to 5 are item, price, tax, pay type, price type and receipt number; the loop in
// ItemReport reads them by these indexes.
QString transactionsStatement()
{
    const QStringList columns{
        QuoteIdentifier(QStringLiteral("Item")),      QuoteIdentifier(QStringLiteral("Price")),
        QuoteIdentifier(QStringLiteral("Tax")),       QuoteIdentifier(QStringLiteral("Paytype")),
        QuoteIdentifier(QStringLiteral("Pricetype")), QuoteIdentifier(QStringLiteral("Receiptno"))};
    const QString date = QuoteIdentifier(QStringLiteral("Date"));
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 BETWEEN ? AND ? ORDER BY %3, %4, serial")
        .arg(columns.join(QStringLiteral(", ")),
             QuoteIdentifier(QStringLiteral("Itemtransactions")), date,
             QuoteIdentifier(QStringLiteral("Time")));
}

} // namespace

ReportDocument ItemReport(Database& db, const ReportRequest& request,
                          const ReportProgress& progress)
{
    ReportDocument document;
    document.kind = QStringLiteral("item");
    document.twelvePointHeaders = true;
    document.csvHeader =
        QStringList{QStringLiteral("Row"), QStringLiteral("Description"), QStringLiteral("Count"),
                    MoneyHeading(QStringLiteral("Amount"))};
    // Count and Amount in csvHeader.
    document.csvNumberColumns = {2, 3};

    std::vector<ItemEntry> items = itemTable(db);
    // An item name stored more than once gets all its entries in table order; a sale goes to the
    // first of them whose descriptions hold its price type.
    QHash<QString, std::vector<std::size_t>> entriesOf; // entries of each name, in order
    for (std::size_t i = 0; i < items.size(); ++i) {
        entriesOf[items[i].name].push_back(i);
    }

    document.addLine(QStringLiteral("ITEM REPORT From ") + TitleDate(request.from) +
                     QStringLiteral("  To ") + TitleDate(request.to));
    document.addLine(QString());

    const QStringList payTypes{QStringLiteral("CASH"), QStringLiteral("VISA"),
                               QStringLiteral("MCARD"), QStringLiteral("CHEQUE"),
                               QStringLiteral("EFT")};
    std::array<Decimal, 5> payTotals{};
    Decimal takings;
    Decimal tax;
    const LocaleDecimalReader numbers = LocaleDecimalReader::forStoredFigures();
    ReportRows rows(db, transactionsStatement(), {StoredDate(request.from), StoredDate(request.to)},
                    progress);
    while (rows.next()) {
        // Builds the place text only when require asks for it, e.g. "price of sale of X on receipt
        // 12" from the row's item and receipt number.
        const auto where = [&rows](const char* figure) {
            return QStringLiteral("%1 of sale of %2 on receipt %3")
                .arg(QLatin1String(figure), rows.text(0), rows.text(5));
        };
        const Decimal price = numbers.require(rows.text(1), [&] { return where("price"); });
        takings += price;
        tax += numbers.require(rows.text(2), [&] { return where("tax"); });
        // payTypes and labels share one order, so a stored MCARD adds to the MASTERCARD line; an
        // unknown pay type still counts in takings but in no pay line.
        if (const qsizetype type = payTypes.indexOf(rows.text(3)); type >= 0) {
            payTotals[static_cast<std::size_t>(type)] += price;
        }
        const auto entries = entriesOf.constFind(rows.text(0));
        // A sale of an item missing from the table counts in the totals above but in no item line.
        if (entries == entriesOf.constEnd()) {
            continue;
        }
        const QString priceType = rows.text(4);
        for (const std::size_t index : *entries) {
            ItemEntry& entry = items[index];
            const auto* found =
                std::find(entry.descriptions.begin(), entry.descriptions.end(), priceType);
            if (found != entry.descriptions.end()) {
                const auto slot = static_cast<std::size_t>(found - entry.descriptions.begin());
                entry.values[slot] += price;
                ++entry.counts[slot];
                // Stops at the first match so a sale is never counted twice when duplicate names
                // share a description.
                break;
            }
        }
    }

    const std::vector<int> takingsPositions{0, 6, 10, -18, 21};
    // Printed row: label and amount with two empty columns between; CSV row: the row kind, the
    // label, an empty count and the amount, matching csvHeader.
    const auto takingsRow = [&](const QString& kind, const QString& label, Decimal amount) {
        const QString text = FormatAmount(amount);
        document.addColumns({label, QString(), QString(), text}, takingsPositions,
                            {kind, label, QString(), text});
    };
    const QStringList labels{QStringLiteral("CASH"), QStringLiteral("VISA"),
                             QStringLiteral("MASTERCARD"), QStringLiteral("CHEQUE"),
                             QStringLiteral("EFT")};
    for (int i = 0; i < labels.size(); ++i) {
        takingsRow(QStringLiteral("Payment"), labels[i], payTotals[static_cast<std::size_t>(i)]);
    }
    document.addLine(QString());
    takingsRow(QStringLiteral("Total"), QStringLiteral("Total Takings"), takings);
    takingsRow(QStringLiteral("Total"), QStringLiteral("Total GST"), tax);
    document.addLine(QString());

    const std::vector<int> itemPositions{0, 6, -20, -26};
    for (const ItemEntry& entry : items) {
        for (std::size_t i = 0; i < PriceCount; ++i) {
            // Slots with no sales in the range are left out, so an item with none prints no line.
            if (entry.counts[i] == 0) {
                continue;
            }
            const QStringList texts{entry.name + QStringLiteral(" - ") + entry.descriptions[i],
                                    QString(), QString::number(entry.counts[i]),
                                    FormatAmount(entry.values[i])};
            document.addColumns(texts, itemPositions,
                                {QStringLiteral("Item"), texts[0], texts[2], texts[3]});
        }
    }
    document.addLine(QString());
    document.addLine(QString());
    document.addLine(QString());
    document.addLine(QString(71, QLatin1Char('_')));
    return document;
}

} // namespace kv
