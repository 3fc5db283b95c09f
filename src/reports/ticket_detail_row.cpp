#include "ticket_detail_row.h"

#include "config/settings.h"
#include "number_reader.h"
#include "report_rows.h"
#include "report_values.h"

namespace kv {

const std::vector<int> TicketDetailRow::ClientPositions{0, 6, 10, 15, 21, -33, 34, -43, 44, 51, 58};
const std::vector<int> TicketDetailRow::GoodsHeadingPositions{0,  6,   10, 15, 21, -33,
                                                              35, -42, 44, 51, 58};
const std::vector<int> TicketDetailRow::GoodsPositions{0, 6, 10, 15, 21, -33, 35, -43, 44, 51, 58};
const std::vector<int> TicketDetailRow::TotalPositions{0, -33, 34, -43};

QStringList TicketDetailRow::columns()
{
    return {QStringLiteral("DATE"),      QStringLiteral("TIME"),       QStringLiteral("TICKETNO"),
            QStringLiteral("REGO"),      QStringLiteral("GOODS"),      QStringLiteral("NET"),
            QStringLiteral("DIRECTION"), QStringLiteral("PRICETOPAY"), QStringLiteral("CUSTOM1"),
            QStringLiteral("CUSTOM2"),   QStringLiteral("CUSTOM3")};
}

QStringList TicketDetailRow::headings()
{
    return {QStringLiteral("Date"),  QStringLiteral("Time"),  QStringLiteral("Ticket"),
            QStringLiteral("Rego"),  QStringLiteral("Goods"), QStringLiteral("Net"),
            QStringLiteral("Dir"),   QStringLiteral("Value"), Settings.CustomLabel[1],
            Settings.CustomLabel[2], Settings.CustomLabel[3]};
}

QStringList TicketDetailRow::texts(const ReportRows& rows, int first, const NumberReader& numbers)
{
    const QString ticket = rows.text(first + 2);
    const double value = numbers.require(
        rows.text(first + 7), [&] { return QStringLiteral("value of ticket %1").arg(ticket); });
    return {ShortTicketDate(rows.text(first)),
            rows.text(first + 1).left(5),
            ticket,
            rows.text(first + 3),
            rows.text(first + 4),
            rows.text(first + 5),
            rows.text(first + 6),
            QStringLiteral("$") + FormatAmount(value) + QLatin1Char(' '),
            rows.text(first + 8),
            rows.text(first + 9),
            rows.text(first + 10)};
}

QStringList TicketDetailRow::csvHeader()
{
    QStringList header{QStringLiteral("Row")};
    header << headings().mid(0, 6) << QStringLiteral("Units") << headings().mid(6);
    return header;
}

QStringList TicketDetailRow::csvDetail(const QStringList& texts)
{
    QStringList record{QStringLiteral("Detail")};
    record << texts.mid(0, 6) << QString() << texts.mid(6);
    return record;
}

QStringList TicketDetailRow::csvTotal(const QStringList& texts)
{
    // name under Goods, weight under Net, then Units, value under Value.
    return {QStringLiteral("Total"),
            QString(),
            QString(),
            QString(),
            QString(),
            texts.value(0),
            texts.value(1),
            texts.value(2),
            QString(),
            texts.value(3),
            QString(),
            QString(),
            QString()};
}

} // namespace kv
