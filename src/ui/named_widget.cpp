/*
 * Builds a named date box that opens on Clock::now()'s date, with a calendar popup and dd/MM/yyyy
 * display.
 */
#include "named_widget.h"

#include "core/timing.h"

namespace kv {

QDateEdit* DateBox(QWidget* parent, const char* objectName)
{
    auto* box = Named(new QDateEdit(Clock::now().date(), parent), objectName);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return box;
}

} // namespace kv
