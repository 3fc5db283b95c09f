/*
 * Builds the goods report in a detailed or a summary form. The detailed form runs one statement
 * that numbers the products by name and serial and joins their tickets. It walks the rows,
 * starting a ProductTotals whenever that number changes, adding each ticket's weight and price and
 * writing its detail row. ProductTotals writes a product's total row when the next product starts
 * or the rows end. The summary form first reads the names into a vector indexed by the same
 * numbering, sums every ticket into it in one pass and writes a row per product with a positive
 * weight.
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
#include "uncounted_weights.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace kv {

namespace {

// Upper end of the product name range in every statement here.
const QString LastProductName = QStringLiteral("zzzzzzzzzzzzzzzzzzzzz");

// Each column is quoted and given the ticket alias, then all are joined with commas for a select
// list.
QString ticketColumns(const QStringList& columns)
{
    QStringList quoted;
    for (const QString& column : columns) {
        quoted << QStringLiteral("t.") + QuoteIdentifier(column);
    }
    return quoted.join(QStringLiteral(", "));
}

// Their order sets field numbers: after p.ord and the name they are fields 2 to 7, which addTicket
// reads, and the TicketDetailRow columns start at field 8.
const QStringList WeightColumns{QStringLiteral("FIRSTWGT"),  QStringLiteral("SECONDWGT"),
                                QStringLiteral("DIRECTION"), QStringLiteral("PRICETOPAY"),
                                QStringLiteral("STATUS"),    QStringLiteral("TICKETNO")};

// The detailed form: one pass over the tickets of every product instead of a
// statement per product, in the order it writes them: products in name order,
// each product's tickets in date order.
QString goodsStatement()
{
    QStringList columns = WeightColumns;
    columns << TicketDetailRow::columns();
    const QString name = QuoteIdentifier(QStringLiteral("NAME"));
    const QString date = QuoteIdentifier(QStringLiteral("DATE"));
    // row_number over name and serial numbers each product in range from 1, so two products with
    // the same name still form separate groups; ordering by that number keeps each product's
    // tickets together.
    return QStringLiteral("SELECT p.ord, p.%1, %2 FROM (SELECT %1, row_number() OVER (ORDER BY "
                          "%1, serial) AS ord FROM %3 WHERE %1 BETWEEN ? AND ?) p JOIN %4 t ON "
                          "t.%5 = p.%1 WHERE t.%6 BETWEEN ? AND ? ORDER BY p.ord, t.%6, t.serial")
        .arg(name, ticketColumns(columns), QuoteIdentifier(QStringLiteral("Products")),
             QuoteIdentifier(QStringLiteral("Tickets")), QuoteIdentifier(QStringLiteral("GOODS")),
             date);
}

// Adds a ticket whose weight columns start at field 2 to a product's totals.
// Returns the message for a weight that cannot be counted.
std::optional<QString> addTicket(const ReportRows& rows, const LocaleDecimalReader& numbers,
                                 Decimal& weight, Decimal& value)
{
    std::optional<QString> message;
    const QString firstText = rows.text(2);
    // An empty first weight counts as zero, while a non-empty one that cannot be read leaves the
    // ticket uncounted.
    const std::optional<Decimal> first =
        firstText.isEmpty() ? std::optional<Decimal>(Decimal()) : numbers.read(firstText);
    const std::optional<Decimal> second = numbers.read(rows.text(3));
    if (first && second) {
        // Example: first 12000 and second 4000 give 8000, which direction "O" subtracts and any
        // other direction adds.
        const Decimal d = (*second - *first).abs();
        weight += rows.text(4) == QLatin1String("O") ? -d : d;
    } else {
        // The message is built from STATUS and TICKETNO, fields 6 and 7.
        message = UncountedWeightMessage(rows.text(6), rows.text(7));
    }
    // The price is added even when the weight was not counted; an unreadable price adds nothing.
    if (const std::optional<Decimal> price = numbers.read(rows.text(5))) {
        value += *price;
    }
    return message;
}

// A product's total row, shown and as a CSV record.
void addTotal(ReportDocument& document, const QString& name, Decimal weight, Decimal value)
{
    // Shown, the value gets a dollar sign and a trailing space; the CSV record takes the Decimal
    // itself.
    const QString& units = Settings.Units;
    const QString weightText = FormatWeight(weight, units);
    document.addColumns(
        {name, weightText, units, QStringLiteral("$") + FormatAmount(value) + QLatin1Char(' ')},
        TicketDetailRow::TotalPositions, TicketDetailRow::csvTotal(name, weightText, units, value));
}

QVariantList goodsRange(const ReportRequest& request)
{
    // Bound in the order of the placeholders: the two product name bounds, then the from and to
    // dates as stored.
    return {QString::fromLatin1(""), LastProductName, StoredDate(request.from),
            StoredDate(request.to)};
}

QString ticketColumn(const char* name)
{
    return QStringLiteral("t.") + QuoteIdentifier(QString::fromLatin1(name));
}

// The summary form: totals per product, then the messages and rows in product
// order. A million tickets are read once, in no order, with only the figures
// the totals need; the few tickets that earn a message are looked up afterwards.
void addSummary(Database& db, const ReportRequest& request, const ReportProgress& progress,
                ReportDocument& document)
{
    // One entry per product in name order; an entry's index is the statement's ord minus one.
    struct Totals
    {
        QString name;
        Decimal weight;
        Decimal value;
    };
    const QString name = QuoteIdentifier(QStringLiteral("NAME"));
    const QString products = QuoteIdentifier(QStringLiteral("Products"));
    std::vector<Totals> totals;
    {
        // Same range and order as the ranked subquery below, so position i here is the product
        // numbered i + 1.
        ReportRows names(
            db,
            QStringLiteral("SELECT %1 FROM %2 WHERE %1 BETWEEN ? AND ? ORDER BY %1, serial")
                .arg(name, products),
            {QString::fromLatin1(""), LastProductName});
        while (names.next()) {
            Totals product;
            product.name = names.text(0);
            totals.push_back(product);
        }
    }

    UncountedWeights unweighed;
    {
        const LocaleDecimalReader numbers = LocaleDecimalReader::forStoredFigures();
        // Fields are 0 ord, 1 first weight, 2 second weight, 3 direction, 4 price and 5 ticket
        // serial. There is no ORDER BY, because each row finds its product by index.
        ReportRows rows(
            db,
            QStringLiteral("SELECT p.ord, %1, %2, %3, %4, t.serial FROM (SELECT %5, row_number() "
                           "OVER (ORDER BY %5, serial) AS ord FROM %6 WHERE %5 BETWEEN ? AND ?) p "
                           "JOIN %7 t ON %8 = p.%5 WHERE %9 BETWEEN ? AND ?")
                .arg(ticketColumn("FIRSTWGT"), ticketColumn("SECONDWGT"), ticketColumn("DIRECTION"),
                     ticketColumn("PRICETOPAY"), name, products,
                     QuoteIdentifier(QStringLiteral("Tickets")), ticketColumn("GOODS"),
                     ticketColumn("DATE")),
            goodsRange(request), progress);
        while (rows.next()) {
            // ord starts at 1, so subtracting one gives the vector index.
            const int product = rows.integer(0) - 1;
            if (product < 0 || product >= static_cast<int>(totals.size())) {
                continue; // a product added since its name was read
            }
            Totals& productTotals = totals[static_cast<std::size_t>(product)];
            const QString firstText = rows.text(1);
            const std::optional<Decimal> first =
                firstText.isEmpty() ? std::optional<Decimal>(Decimal()) : numbers.read(firstText);
            const std::optional<Decimal> second = numbers.read(rows.text(2));
            if (first && second) {
                const Decimal d = (*second - *first).abs();
                productTotals.weight += rows.text(3) == QLatin1String("O") ? -d : d;
            } else {
                // Only the product index and the ticket serial are kept during the pass.
                unweighed.add(product, rows.text(5).toLongLong());
            }
            if (const std::optional<Decimal> price = numbers.read(rows.text(4))) {
                productTotals.value += *price;
            }
        }
    }

    // The messages come after the whole pass and before any total row is added.
    unweighed.tell(db);
    for (const Totals& product : totals) {
        // A product whose net weight is zero or negative, for instance when outgoing tickets
        // outweigh incoming ones, gets no row.
        if (product.weight > Decimal()) {
            addTotal(document, product.name, product.weight, product.value);
        }
    }
}

// A product's totals and the rows they close with.
class ProductTotals
{
public:
    ProductTotals(ReportDocument& document, bool detailed)
        : m_document(document), m_detailed(detailed)
    {}

    // Closing first writes the previous product's total, before the counters are reset for the new
    // one.
    void start(const QString& name)
    {
        close();
        m_name = name;
        m_weight = Decimal();
        m_value = Decimal();
        m_open = true;
    }

    void close()
    {
        // Nothing is written for a product never started or whose weight is not positive. m_open
        // is cleared either way, so a second close writes nothing.
        if (!m_open || !(m_weight > Decimal())) {
            m_open = false;
            return;
        }
        m_open = false;
        // In the detailed form the total row has a blank line above and below it.
        if (m_detailed) {
            m_document.addLine(QString());
        }
        addTotal(m_document, m_name, m_weight, m_value);
        if (m_detailed) {
            m_document.addLine(QString());
        }
    }

    // Returned by reference so addTicket sums straight into the open product.
    Decimal& weight() { return m_weight; }
    Decimal& value() { return m_value; }

private:
    ReportDocument& m_document;
    bool m_detailed;
    QString m_name;
    Decimal m_weight;
    Decimal m_value;
    bool m_open = false;
};

} // namespace

void AddGoodsTotalRow(ReportDocument& document, const QString& product, Decimal weight,
                      Decimal value)
{
    // Writes the same row the report uses for its own product totals.
    addTotal(document, product, weight, value);
}

ReportDocument ProductReport(Database& db, const ReportRequest& request,
                             const ReportProgress& progress)
{
    ReportDocument document;
    document.kind = QStringLiteral("goods");
    document.twelvePointHeaders = true;
    document.csvHeader = TicketDetailRow::csvHeader();
    document.csvNumberColumns = TicketDetailRow::csvNumberColumns();
    document.addLine(QStringLiteral("GOODS REPORT From ") + TitleDate(request.from) +
                     QStringLiteral("  To ") + TitleDate(request.to));
    document.addLine(QString());
    // Column headings appear only in the detailed form.
    if (request.detailed) {
        document.addColumns(TicketDetailRow::headings(), TicketDetailRow::GoodsHeadingPositions);
    }

    if (!request.detailed) {
        addSummary(db, request, progress, document);
        document.addLine(QString());
        return document;
    }
    const LocaleDecimalReader numbers = LocaleDecimalReader::forStoredFigures();
    ReportRows rows(db, goodsStatement(), goodsRange(request), progress);
    ProductTotals totals(document, true);
    // Row numbers start at 1, so starting from 0 makes the first row open a product.
    int product = 0;
    while (rows.next()) {
        if (const int ord = rows.integer(0); ord != product) {
            product = ord;
            totals.start(rows.text(1));
        }
        if (const std::optional<QString> message =
                addTicket(rows, numbers, totals.weight(), totals.value())) {
            // Each uncounted ticket is told at once, in report order.
            ShowMessageBox(*message);
        }
        // The detail row is written only while the running weight is positive. Example: an
        // outgoing first ticket of 500 leaves -500 and writes no row; an incoming 800 after it
        // makes 300 and writes its row.
        if (totals.weight() > Decimal()) {
            // The detail columns start at field 8, after the six weight columns.
            TicketDetailRow::Texts texts = TicketDetailRow::read(rows, 8, numbers);
            document.addColumns(std::move(texts.shown), TicketDetailRow::GoodsPositions,
                                std::move(texts.csv));
        }
    }
    // Writes the last product's total, which no later start would close.
    totals.close();
    document.addLine(QString());
    return document;
}

} // namespace kv
