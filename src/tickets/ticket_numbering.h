#pragma once

#include "core/errors.h"

#include <QString>
#include <optional>

namespace kv {

class SqlQuery;

// Every six-digit ticket number is in use.
class TicketNumbersFull : public Error
{
public:
    TicketNumbersFull();
};

// The number after the highest stored one (text order): one more with the
// same six digits, "000001" when the highest is missing or not six characters
// long, nothing when 999999 is reached.
std::optional<QString> NextTicketNumberAfter(const QString& highest);

// The bounds of the numbered range: numbers of other lengths or with letters
// sort outside it and never raise the next number.
extern const QString TicketNumberRangeLow;
extern const QString TicketNumberRangeHigh;

// Numbers of deleted (cancelled) tickets are never handed out again. SQL
// of the highest such number between two bound values, and of whether one
// bound number is such a number.
QString HighestRetiredTicketNumber();
QString TicketNumberRetired();

// The next ticket number after the highest stored or cancelled one, through
// their indexes; nothing when the six-digit range is used up.
std::optional<QString> NextTicketNumber(SqlQuery& query);

} // namespace kv
