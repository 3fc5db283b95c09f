/*
 * Works out the next free six-digit ticket number as text. NextTicketNumber asks the database for
 * the larger of two values: the highest stored TICKETNO inside the numbered range, and the highest
 * retired number. NextTicketNumberAfter then adds one to that value, and it refuses any result
 * that is no longer six characters.
 */
#include "ticket_numbering.h"

#include "core/text_helpers.h"
#include "db/quote_identifier.h"
#include "db/sql_query.h"

namespace kv {

namespace {

constexpr int TicketNoLength = 6;

} // namespace

const QString TicketNumberRangeLow = QStringLiteral("00000000");
const QString TicketNumberRangeHigh = QStringLiteral("99999999");

TicketNumbersFull::TicketNumbersFull()
    : Error(QStringLiteral("All six-digit ticket numbers are used up (999999 is stored).\n"
                           "Nothing was stored or printed."))
{}

std::optional<QString> NextTicketNumberAfter(const QString& highest)
{
    // For example, an empty value or "12345" starts over at "000001".
    if (highest.size() != TicketNoLength) {
        return QStringLiteral("000001");
    }
    const QString next = IncrementNumberText(highest, 1);
    // When "999999" is incremented the result is no longer six characters, so nullopt reports that
    // the range is full.
    if (next.size() != TicketNoLength) {
        return std::nullopt;
    }
    return next;
}

QString HighestRetiredTicketNumber()
{
    return QuoteIdentifier(QStringLiteral("kv_highest_retired_ticket")) + QStringLiteral("(?, ?)");
}

QString TicketNumberRetired()
{
    return QuoteIdentifier(QStringLiteral("kv_ticket_number_retired")) + QStringLiteral("(?)");
}

std::optional<QString> NextTicketNumber(SqlQuery& query)
{
    const QString ticketNo = QuoteIdentifier(QStringLiteral("TICKETNO"));
    // The four bound values are the low and high bounds for the ticket range, followed by the same
    // pair for the retired-number function's two placeholders. max over the UNION ALL still yields
    // a value when one side has no row.
    query.setSql(
        QStringLiteral("SELECT max(n) AS n FROM ((SELECT %1 AS n FROM %2 WHERE %1 >= ? AND "
                       "%1 <= ? ORDER BY %1 DESC LIMIT 1) UNION ALL SELECT %3) AS highest")
            .arg(ticketNo, QuoteIdentifier(QStringLiteral("Tickets")),
                 HighestRetiredTicketNumber()),
        {TicketNumberRangeLow, TicketNumberRangeHigh, TicketNumberRangeLow, TicketNumberRangeHigh});
    query.open();
    // When there is no row or max gives nothing, the highest number is empty, which leads to
    // "000001".
    const QString highest = query.isEmpty() ? QString() : query.text(QStringLiteral("n"));
    query.close();
    return NextTicketNumberAfter(highest);
}

} // namespace kv
