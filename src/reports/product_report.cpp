#include "config/settings.h"
#include "db/quote_identifier.h"
#include "report_builders.h"
#include "report_rows.h"
#include "report_values.h"
#include "ticket_detail_row.h"
#include "ui/presenter.h"

#include <QStringList>
#include <cmath>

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

// One pass over the tickets of every product, products in name order and each
// product's tickets in date order: the same rows, in the same order, as reading
// each product's tickets in turn, without a statement per product.
QString goodsStatement(bool detailed)
{
    QStringList columns{QStringLiteral("FIRSTWGT"), QStringLiteral("SECONDWGT"),
                        QStringLiteral("DIRECTION"), QStringLiteral("PRICETOPAY"),
                        QStringLiteral("STATUS"), QStringLiteral("TICKETNO")};
    if (detailed) {
        columns << TicketDetailRow::columns();
    }
    const QString name = QuoteIdentifier(QStringLiteral("NAME"));
    return QStringLiteral("SELECT p.ord, p.%1, %2 FROM (SELECT %1, row_number() OVER (ORDER BY "
                          "%1, serial) AS ord FROM %3 WHERE %1 BETWEEN ? AND ?) p JOIN %4 t ON "
                          "t.%5 = p.%1 WHERE t.%6 BETWEEN ? AND ? ORDER BY p.ord, t.%6, t.serial")
        .arg(name, ticketColumns(columns), QuoteIdentifier(QStringLiteral("Products")),
             QuoteIdentifier(QStringLiteral("Tickets")), QuoteIdentifier(QStringLiteral("GOODS")),
             QuoteIdentifier(QStringLiteral("DATE")));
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
        const QStringList texts{m_name, FormatWeight(m_weight, Settings.Units), Settings.Units,
                                QStringLiteral("$") + FormatAmount(m_value) + QLatin1Char(' ')};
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

    ReportRows rows(db, goodsStatement(request.detailed),
                    {QString::fromLatin1(""), LastProductName, StoredDate(request.from),
                     StoredDate(request.to)},
                    progress);
    ProductTotals totals(document, request.detailed);
    QString product;
    while (rows.next()) {
        if (const QString ord = rows.text(0); ord != product) {
            product = ord;
            totals.start(rows.text(1));
        }
        const QString firstText = rows.text(2);
        const std::optional<double> first =
            firstText.isEmpty() ? std::optional<double>(0.0) : ReadNumber(firstText);
        const std::optional<double> second = ReadNumber(rows.text(3));
        if (first && second) {
            const double d = std::abs(*second - *first);
            totals.weight() += rows.text(4) == QLatin1String("O") ? -d : d;
        } else {
            const QString ticket = rows.text(7);
            ShowMessageBox(rows.text(6) == QLatin1String("I")
                               ? QStringLiteral("Inwards without Outwards Cycle Weigh on Ticket ") +
                                     ticket + QStringLiteral(". Weight will be ignored")
                               : QStringLiteral("Weight field on Ticket ") + ticket +
                                     QStringLiteral(" missing - Report may be inaccurate"));
        }
        if (const std::optional<double> value = ReadNumber(rows.text(5))) {
            totals.value() += *value;
        }
        if (request.detailed && totals.weight() > 0.0) {
            const QStringList texts = TicketDetailRow::texts(rows, 8);
            document.addColumns(texts, TicketDetailRow::GoodsPositions,
                                TicketDetailRow::csvDetail(texts));
        }
    }
    totals.close();
    document.addLine(QString());
    return document;
}

} // namespace kv
