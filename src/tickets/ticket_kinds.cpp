/*
 * Converts between the date and time box texts, the stored yyyymmdd date, and the ticket number
 * inside a completion mode string, all by fixed character positions.
 */
#include "ticket_kinds.h"

#include <QLocale>

namespace kv {

QString TicketNoFromMode(const QString& ticketMode)
{
    // Position 17 is the first character after the 17-character "Complete Ticket: " prefix.
    return ticketMode.mid(17, 6);
}

QString DateBoxText(const QDateTime& moment)
{
    const QDate date = moment.date();
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

QString TimeBoxText(const QDateTime& moment)
{
    return moment.time().toString(QStringLiteral("hh:mm:ss"));
}

QString DateColumnFromBox(const QString& dateBox)
{
    // Example: "05/03/24" gives "20240305"; the century is always 20.
    return QStringLiteral("20") + dateBox.mid(6, 2) + dateBox.mid(3, 2) + dateBox.mid(0, 2);
}

QString DateBoxFromColumn(const QString& dateColumn)
{
    return dateColumn.mid(6, 2) + QLatin1Char('/') + dateColumn.mid(4, 2) + QLatin1Char('/') +
           dateColumn.mid(2, 2);
}

bool IsContentsType(const QString& type)
{
    return type == TicketTypes::ContentsOnly || type == TicketTypes::CycleContents;
}

} // namespace kv
