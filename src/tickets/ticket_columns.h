#pragma once

#include "ticket_form.h"

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace kv {

using ColumnValues = std::vector<std::pair<QString, QVariant>>;

// The Tickets columns a save writes for the form's weighing kind, in the
// order they are written. existingFirstScale is FWSCALENO of the row being
// rewritten (empty for a new row): tare-only and gross-only saves fill it
// only when it is empty.
ColumnValues TicketColumns(const TicketForm& form, const QString& ticketNo,
                           const QString& existingFirstScale);

// The TYPE a save writes for the form.
QString TicketTypeFor(const TicketForm& form);

// Whether the save of this kind is printed (all but the first of two passes).
bool IsPrintedWeighing(const QString& weighType);

} // namespace kv
