#include "config/settings.h"
#include "db/quote_identifier.h"
#include "number_reader.h"
#include "report_builders.h"
#include "report_rows.h"
#include "report_values.h"
#include "ticket_detail_row.h"
#include "ui/presenter.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kv {

namespace {

const QString LastProductName = QStringLiteral("zzzzzzzzzzzzzzzzzzzzz");

QString ticketColumns(const QStringList& columns)
{
    QStringList quoted;
    for (const QString& column : columns) {
        quoted << QStringLiteral("t.") + QuoteIdentifier(column);
    }
    return quoted.join(QStringLiteral(", "));
}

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
    return QStringLiteral("SELECT p.ord, p.%1, %2 FROM (SELECT %1, row_number() OVER (ORDER BY "
                          "%1, serial) AS ord FROM %3 WHERE %1 BETWEEN ? AND ?) p JOIN %4 t ON "
                          "t.%5 = p.%1 WHERE t.%6 BETWEEN ? AND ? ORDER BY p.ord, t.%6, t.serial")
        .arg(name, ticketColumns(columns), QuoteIdentifier(QStringLiteral("Products")),
             QuoteIdentifier(QStringLiteral("Tickets")), QuoteIdentifier(QStringLiteral("GOODS")),
             date);
}

// Adds a ticket whose weight columns start at field 2 to a product's totals:
// its weight unless the server counted it already, likewise its value.
// Returns the message for a weight that cannot be counted.
std::optional<QString> addTicket(const ReportRows& rows, const NumberReader& numbers,
                                 double& weight, double& value, bool weightCounted = false,
                                 bool valueCounted = false)
{
    std::optional<QString> message;
    if (!weightCounted) {
        const QString firstText = rows.text(2);
        const std::optional<double> first =
            firstText.isEmpty() ? std::optional<double>(0.0) : numbers.read(firstText);
        const std::optional<double> second = numbers.read(rows.text(3));
        if (first && second) {
            const double d = std::abs(*second - *first);
            weight += rows.text(4) == QLatin1String("O") ? -d : d;
        } else {
            const QString ticket = rows.text(7);
            message = rows.text(6) == QLatin1String("I")
                          ? QStringLiteral("Inwards without Outwards Cycle Weigh on Ticket ") +
                                ticket + QStringLiteral(". Weight will be ignored")
                          : QStringLiteral("Weight field on Ticket ") + ticket +
                                QStringLiteral(" missing - Report may be inaccurate");
        }
    }
    if (!valueCounted) {
        if (const std::optional<double> price = numbers.read(rows.text(5))) {
            value += *price;
        }
    }
    return message;
}

QStringList totalTexts(const QString& name, double weight, double value)
{
    return {name, FormatWeight(weight, Settings.Units), Settings.Units,
            QStringLiteral("$") + FormatAmount(value) + QLatin1Char(' ')};
}

QVariantList goodsRange(const ReportRequest& request)
{
    return {QString::fromLatin1(""), LastProductName, StoredDate(request.from),
            StoredDate(request.to)};
}

QString ticketColumn(const char* name)
{
    return QStringLiteral("t.") + QuoteIdentifier(QString::fromLatin1(name));
}

// The summary form: totals per product, then the messages and rows in product
// order. Where the server reads plain decimal texts as this program does, it
// totals the tickets whose figures are all such texts, and only the others
// come to the program to be judged by the rules above; the totals are the
// same, the rows a million tickets would send are not.
void addSummary(Database& db, const ReportRequest& request, const ReportProgress& progress,
                ReportDocument& document)
{
    struct Totals
    {
        QString name;
        double weight = 0.0;
        double value = 0.0;
    };
    struct Message
    {
        int product;
        QString date;
        qlonglong serial;
        QString text;
    };
    const NumberReader numbers;
    const bool serverTotals = numbers.serverReadsAlike();
    const QString first = ticketColumn("FIRSTWGT");
    const QString second = ticketColumn("SECONDWGT");
    const QString price = ticketColumn("PRICETOPAY");
    // Each "?" of these takes the pattern.
    const QString weightPlain =
        serverTotals
            ? QStringLiteral("COALESCE((%1 IS NULL OR %1 = '' OR %1 ~ ?) AND %2 ~ ?, false)")
                  .arg(first, second)
            : QStringLiteral("false");
    const QString pricePlain = serverTotals ? QStringLiteral("COALESCE(%1 ~ ?, false)").arg(price)
                                            : QStringLiteral("false");
    const QString priceBlank = QStringLiteral("btrim(COALESCE(%1, '')) = ''").arg(price);
    const QString name = QuoteIdentifier(QStringLiteral("NAME"));
    const QString from =
        QStringLiteral(
            " FROM (SELECT %1, row_number() OVER (ORDER BY %1, serial) AS ord FROM %2 "
            "WHERE %1 BETWEEN ? AND ?) p JOIN %3 t ON %4 = p.%1 WHERE %5 BETWEEN ? AND ?")
            .arg(name, QuoteIdentifier(QStringLiteral("Products")),
                 QuoteIdentifier(QStringLiteral("Tickets")), ticketColumn("GOODS"),
                 ticketColumn("DATE"));
    const QString pattern = NumberReader::plainDecimalPattern();
    const QVariantList range = goodsRange(request);
    const int patternsPerWeight = serverTotals ? 2 : 0;
    const int patternsPerPrice = serverTotals ? 1 : 0;
    const auto patterns = [&pattern](int count) {
        QVariantList values;
        for (int i = 0; i < count; ++i) {
            values << pattern;
        }
        return values;
    };

    std::vector<Totals> products; // by product position, from 0
    const auto totalsOf = [&products](int ord, const QString& productName) -> Totals& {
        const auto index = static_cast<std::size_t>(ord - 1);
        if (index >= products.size()) {
            products.resize(index + 1);
        }
        Totals& totals = products[index];
        if (totals.name.isEmpty()) {
            totals.name = productName;
        }
        return totals;
    };

    if (serverTotals) {
        ReportRows sums(
            db,
            QStringLiteral("SELECT p.ord, p.%1, sum(CASE WHEN %2 THEN CASE WHEN %3 = 'O' THEN -1 "
                           "ELSE 1 END * abs(%4::numeric - COALESCE(NULLIF(%5, ''), '0')::numeric) "
                           "END), sum(CASE WHEN %6 THEN %7::numeric END)")
                    .arg(name, weightPlain, ticketColumn("DIRECTION"), second, first, pricePlain,
                         price) +
                from + QStringLiteral(" GROUP BY p.ord, p.%1").arg(name),
            patterns(patternsPerWeight + patternsPerPrice) + range, progress);
        while (sums.next()) {
            Totals& totals = totalsOf(sums.integer(0), sums.text(1));
            totals.weight += sums.number(2);
            totals.value += sums.number(3);
        }
    }

    std::vector<Message> messages;
    QStringList columns = WeightColumns;
    columns << QStringLiteral("DATE") << QStringLiteral("serial");
    ReportRows rows(
        db,
        QStringLiteral("SELECT p.ord, p.%1, %2, %3, %4")
                .arg(name, ticketColumns(columns), weightPlain, pricePlain) +
            from +
            QStringLiteral(" AND NOT (%1 AND (%2 OR %3))").arg(weightPlain, pricePlain, priceBlank),
        patterns(patternsPerWeight + patternsPerPrice) + range +
            patterns(patternsPerWeight + patternsPerPrice),
        progress);
    while (rows.next()) {
        const int ord = rows.integer(0);
        Totals& totals = totalsOf(ord, rows.text(1));
        if (std::optional<QString> message = addTicket(rows, numbers, totals.weight, totals.value,
                                                       rows.flag(10), rows.flag(11))) {
            messages.push_back(
                {ord - 1, rows.text(8), rows.text(9).toLongLong(), std::move(*message)});
        }
    }
    std::stable_sort(messages.begin(), messages.end(), [](const Message& a, const Message& b) {
        if (a.product != b.product) {
            return a.product < b.product;
        }
        if (const int byDate = QString::compare(a.date, b.date); byDate != 0) {
            return byDate < 0;
        }
        return a.serial < b.serial;
    });
    for (const Message& message : messages) {
        ShowMessageBox(message.text);
    }
    for (const Totals& totals : products) {
        if (totals.weight > 0.0) {
            const QStringList texts = totalTexts(totals.name, totals.weight, totals.value);
            document.addColumns(texts, TicketDetailRow::TotalPositions,
                                TicketDetailRow::csvTotal(texts));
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

    void start(const QString& name)
    {
        close();
        m_name = name;
        m_weight = 0.0;
        m_value = 0.0;
        m_open = true;
    }

    void close()
    {
        if (!m_open || !(m_weight > 0.0)) {
            m_open = false;
            return;
        }
        m_open = false;
        if (m_detailed) {
            m_document.addLine(QString());
        }
        const QStringList texts = totalTexts(m_name, m_weight, m_value);
        m_document.addColumns(texts, TicketDetailRow::TotalPositions,
                              TicketDetailRow::csvTotal(texts));
        if (m_detailed) {
            m_document.addLine(QString());
        }
    }

    double& weight() { return m_weight; }
    double& value() { return m_value; }

private:
    ReportDocument& m_document;
    bool m_detailed;
    QString m_name;
    double m_weight = 0.0;
    double m_value = 0.0;
    bool m_open = false;
};

} // namespace

ReportDocument ProductReport(Database& db, const ReportRequest& request,
                             const ReportProgress& progress)
{
    ReportDocument document;
    document.kind = QStringLiteral("goods");
    document.twelvePointHeaders = true;
    document.csvHeader = TicketDetailRow::csvHeader();
    document.addLine(QStringLiteral("GOODS REPORT From ") + TitleDate(request.from) +
                     QStringLiteral("  To ") + TitleDate(request.to));
    document.addLine(QString());
    if (request.detailed) {
        document.addColumns(TicketDetailRow::headings(), TicketDetailRow::GoodsHeadingPositions);
    }

    if (!request.detailed) {
        addSummary(db, request, progress, document);
        document.addLine(QString());
        return document;
    }
    const NumberReader numbers;
    ReportRows rows(db, goodsStatement(), goodsRange(request), progress);
    ProductTotals totals(document, true);
    int product = 0;
    while (rows.next()) {
        if (const int ord = rows.integer(0); ord != product) {
            product = ord;
            totals.start(rows.text(1));
        }
        if (const std::optional<QString> message =
                addTicket(rows, numbers, totals.weight(), totals.value())) {
            ShowMessageBox(*message);
        }
        if (totals.weight() > 0.0) {
            const QStringList texts = TicketDetailRow::texts(rows, 8, numbers);
            document.addColumns(texts, TicketDetailRow::GoodsPositions,
                                TicketDetailRow::csvDetail(texts));
        }
    }
    totals.close();
    document.addLine(QString());
    return document;
}

} // namespace kv
