#pragma once

#include <QDateTime>
#include <QString>

namespace kv {

// What the ticket window keeps about the weighing in progress, and the
// literal values that mark a ticket's kind in the Tickets table.
namespace WeighTypes {
inline const QString Complete = QStringLiteral("COMPLETE");
inline const QString CycleWeigh = QStringLiteral("CYCLE WEIGH");
inline const QString TareOnly = QStringLiteral("TARE ONLY");
inline const QString GrossOnly = QStringLiteral("GROSS ONLY");
} // namespace WeighTypes

namespace TicketTypes {
inline const QString CycleMass = QStringLiteral("CYCLE MASS");
inline const QString CycleContents = QStringLiteral("CYCLE CONTENTS");
inline const QString GrossMass = QStringLiteral("GROSS MASS");
inline const QString ContentsOnly = QStringLiteral("CONTENTS ONLY");
} // namespace TicketTypes

inline const QString NewTicketMode = QStringLiteral("New Ticket");
inline const QString CompleteTicketPrefix = QStringLiteral("Complete Ticket: ");

// The ticket number a "Complete Ticket: " mode names (six characters from position 18).
QString TicketNoFromMode(const QString& ticketMode);

// "dd/mm/yy" and "hh:mm:ss" as the date and time boxes show a moment.
QString DateBoxText(const QDateTime& moment);
QString TimeBoxText(const QDateTime& moment);
// "20" + yy + mm + dd from a "dd/mm/yy" box.
QString DateColumnFromBox(const QString& dateBox);
// A stored "yyyymmdd" back as "dd/mm/yy".
QString DateBoxFromColumn(const QString& dateColumn);

// Whether a stored TYPE declares the contents only.
bool IsContentsType(const QString& type);

} // namespace kv
