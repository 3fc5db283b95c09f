/*
 * Tells the operator about tickets whose weight a report could not count. A single statement looks
 * up every collected serial, and each ticket found yields one message. The messages are sorted by
 * group, then by stored date, then by serial, and shown one message box each. An empty collection
 * runs no statement.
 */
#include "uncounted_weights.h"

#include "db/quote_identifier.h"
#include "report_rows.h"
#include "ui/presenter.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

namespace kv {

QString UncountedWeightMessage(const QString& status, const QString& ticketNo)
{
    // Status "I" gets the inwards message; any other status, empty included, gets the
    // missing-weight message.
    return status == QLatin1String("I")
               ? QStringLiteral("Inwards without Outwards Cycle Weigh on Ticket ") + ticketNo +
                     QStringLiteral(". Weight will be ignored")
               : QStringLiteral("Weight field on Ticket ") + ticketNo +
                     QStringLiteral(" missing - Report may be inaccurate");
}

void UncountedWeights::tell(Database& db) const
{
    if (m_tickets.empty()) {
        return;
    }
    struct Message
    {
        int group;
        QString date;
        qlonglong serial;
        QString text;
    };
    QStringList serials;
    QHash<qlonglong, int> groupOf;
    // A serial added twice keeps its last group; the statement returns each ticket once, so it
    // still gets one message.
    for (const auto& [group, serial] : m_tickets) {
        serials << QString::number(serial);
        groupOf.insert(serial, group);
    }
    std::vector<Message> messages;
    // The serials go in as one array literal such as "{12,40,57}", cast to integer[] for ANY.
    ReportRows tickets(db,
                       QStringLiteral("SELECT serial, %1, %2, %3 FROM %4 WHERE serial = "
                                      "ANY(CAST(? AS integer[]))")
                           .arg(QuoteIdentifier(QStringLiteral("STATUS")),
                                QuoteIdentifier(QStringLiteral("TICKETNO")),
                                QuoteIdentifier(QStringLiteral("DATE")),
                                QuoteIdentifier(QStringLiteral("Tickets"))),
                       {QLatin1Char('{') + serials.join(QLatin1Char(',')) + QLatin1Char('}')});
    // A serial that no longer exists in Tickets produces no row and therefore no message.
    while (tickets.next()) {
        const qlonglong serial = tickets.text(0).toLongLong();
        messages.push_back({groupOf.value(serial), tickets.text(3), serial,
                            UncountedWeightMessage(tickets.text(1), tickets.text(2))});
    }
    std::sort(messages.begin(), messages.end(), [](const Message& a, const Message& b) {
        if (a.group != b.group) {
            return a.group < b.group;
        }
        // Dates are compared as their stored text.
        if (const int byDate = QString::compare(a.date, b.date); byDate != 0) {
            return byDate < 0;
        }
        return a.serial < b.serial;
    });
    for (const Message& message : messages) {
        ShowMessageBox(message.text);
    }
}

} // namespace kv
