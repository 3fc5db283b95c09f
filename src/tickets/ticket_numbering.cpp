#include "ticket_numbering.h"

#include "core/text_helpers.h"
#include "db/query_builders.h"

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
    if (highest.size() != TicketNoLength) {
        return QStringLiteral("000001");
    }
    const QString next = IncrementNumberText(highest, 1);
    if (next.size() != TicketNoLength) {
        return std::nullopt;
    }
    return next;
}

std::optional<QString> NextTicketNumber(SqlQuery& query)
{
    return NextTicketNumberAfter(HighestInRange(query, QStringLiteral("Tickets"),
                                                QStringLiteral("TICKETNO"), TicketNumberRangeLow,
                                                TicketNumberRangeHigh));
}

} // namespace kv
