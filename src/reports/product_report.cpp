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

const QStringList WeightColumns{QStringLiteral("FIRSTWGT"), QStringLiteral("SECONDWGT"),
                                QStringLiteral("DIRECTION"), QStringLiteral("PRICETOPAY"),
                                QStringLiteral("STATUS"), QStringLiteral("TICKETNO")};

// One pass over the tickets of every product instead of a statement per
// product. The detailed form reads them in the order it writes them: products
// in name order, each product's tickets in date order. The summary form needs
// no order and leaves the server the sorting of a million rows: it totals per
// product and puts the messages in that order itself.
QString goodsStatement(bool detailed)
{
    QStringList columns = WeightColumns;
    columns << (detailed ? TicketDetailRow::columns()
                         : QStringList{QStringLiteral("DATE"), QStringLiteral("serial")});
    const QString name = QuoteIdentifier(QStringLiteral("NAME"));
    const QString date = QuoteIdentifier(QStringLiteral("DATE"));
    return QStringLiteral("SELECT p.ord, p.%1, %2 FROM (SELECT %1, row_number() OVER (ORDER BY "
                          "%1, serial) AS ord FROM %3 WHERE %1 BETWEEN ? AND ?) p JOIN %4 t ON "
                          "t.%5 = p.%1 WHERE t.%6 BETWEEN ? AND ?")
               .arg(name, ticketColumns(columns), QuoteIdentifier(QStringLiteral("Products")),
                    QuoteIdentifier(QStringLiteral("Tickets")),
                    QuoteIdentifier(QStringLiteral("GOODS")), date) +
           (detailed ? QStringLiteral(" ORDER BY p.ord, t.%1, t.serial").arg(date) : QString());
}

// Adds a ticket whose weight columns start at field 2 to a product's totals.
// Returns the message for a weight that cannot be counted.
std::optional<QString> addTicket(const ReportRows& rows, const NumberReader& numbers,
                                 double& weight, double& value)
{
    std::optional<QString> message;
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
                      ? QStringLiteral("Inwards without Outwards Cycle Weigh on Ticket ") + ticket +
                            QStringLiteral(". Weight will be ignored")
                      : QStringLiteral("Weight field on Ticket ") + ticket +
                            QStringLiteral(" missing - Report may be inaccurate");
    }
    if (const std::optional<double> price = numbers.read(rows.text(5))) {
        value += *price;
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

// The summary form: totals per product, then the messages and rows in product order.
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
    std::vector<Totals> products; // by product position, from 0
    std::vector<Message> messages;
    const NumberReader numbers;
    ReportRows rows(db, goodsStatement(false), goodsRange(request), progress);
    while (rows.next()) {
        const int product = rows.integer(0) - 1;
        if (product >= static_cast<int>(products.size())) {
            products.resize(static_cast<std::size_t>(product) + 1);
        }
        Totals& totals = products[static_cast<std::size_t>(product)];
        if (totals.name.isEmpty()) {
            totals.name = rows.text(1);
        }
        if (std::optional<QString> message = addTicket(rows, numbers, totals.weight, totals.value)) {
            messages.push_back(
                {product, rows.text(8), rows.text(9).toLongLong(), std::move(*message)});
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
    ReportRows rows(db, goodsStatement(true), goodsRange(request), progress);
    ProductTotals totals(document, true);
    int product = 0;
    while (rows.next()) {
        if (const int ord = rows.integer(0); ord != product) {
            product = ord;
            totals.start(rows.text(1));
        }
        if (const std::optional<QString> message = addTicket(rows, numbers, totals.weight(), totals.value())) {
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
