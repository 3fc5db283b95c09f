/*
 * Builds the per-ticket detail row that the client and goods reports write. columns() names the
 * ticket columns a statement must select, in the order read() takes them from field first onward.
 * read() turns one result row into the 11 texts shown on screen and a 13-field CSV record.
 * csvHeader() and csvTotal() produce the header and product-total records with that same 13-field
 * CSV layout, so every record of a report lines up under one header.
 */
#include "ticket_detail_row.h"

#include "config/settings.h"
#include "core/locale_decimal_reader.h"
#include "report_rows.h"
#include "report_values.h"

#include <optional>

namespace kv {

namespace {

// Indexes into the CSV layout, not the shown one. Row, Date, Time, Ticket, Rego and Goods put Net
// at 6. Units sits at 7 and Dir at 8, which puts Value at 9.
constexpr int NetColumn = 6;
constexpr int ValueColumn = 9;

} // namespace

// One position per shown field, 11 in each list to match headings(). The two goods lists differ
// from the client list and from each other only in the Dir and Value entries; TotalPositions has
// four.
const std::vector<int> TicketDetailRow::ClientPositions{0, 6, 10, 15, 21, -33, 34, -43, 44, 51, 58};
const std::vector<int> TicketDetailRow::GoodsHeadingPositions{0,  6,   10, 15, 21, -33,
                                                              35, -42, 44, 51, 58};
const std::vector<int> TicketDetailRow::GoodsPositions{0, 6, 10, 15, 21, -33, 35, -43, 44, 51, 58};
const std::vector<int> TicketDetailRow::TotalPositions{0, -33, 34, -43};

// read() takes these by offset from first to first + 10, so reordering this list means changing
// the offsets there too.
QStringList TicketDetailRow::columns()
{
    return {QStringLiteral("DATE"),      QStringLiteral("TIME"),       QStringLiteral("TICKETNO"),
            QStringLiteral("REGO"),      QStringLiteral("GOODS"),      QStringLiteral("NET"),
            QStringLiteral("DIRECTION"), QStringLiteral("PRICETOPAY"), QStringLiteral("CUSTOM1"),
            QStringLiteral("CUSTOM2"),   QStringLiteral("CUSTOM3")};
}

// The last three captions come from the settings each time this is called, so a renamed custom
// label appears in the next report.
QStringList TicketDetailRow::headings()
{
    return {QStringLiteral("Date"),  QStringLiteral("Time"),  QStringLiteral("Ticket"),
            QStringLiteral("Rego"),  QStringLiteral("Goods"), QStringLiteral("Net"),
            QStringLiteral("Dir"),   QStringLiteral("Value"), Settings.CustomLabel[1],
            Settings.CustomLabel[2], Settings.CustomLabel[3]};
}

TicketDetailRow::Texts TicketDetailRow::read(const ReportRows& rows, int first,
                                             const LocaleDecimalReader& numbers)
{
    const QString date = rows.text(first);
    // Only hours and minutes are kept, so "14:32:07" shows as "14:32".
    const QString time = rows.text(first + 1).left(5);
    const QString ticket = rows.text(first + 2);
    const QString rego = rows.text(first + 3);
    const QString goods = rows.text(first + 4);
    const QString net = rows.text(first + 5);
    const QString direction = rows.text(first + 6);
    // The message is built in a lambda, so the ticket's number is formatted only when the value
    // fails to read and require throws.
    const Decimal value = numbers.require(
        rows.text(first + 7), [&] { return QStringLiteral("value of ticket %1").arg(ticket); });
    const QString custom1 = rows.text(first + 8);
    const QString custom2 = rows.text(first + 9);
    const QString custom3 = rows.text(first + 10);

    // A net that is a number goes to a spreadsheet as one; any other net as the text it is.
    const std::optional<Decimal> netFigure = numbers.read(net);
    // The shown row has a short date and a value written as "$" plus the amount with a trailing
    // space. The CSV record below has an ISO date and the bare amount.
    Texts texts;
    texts.shown = QStringList{ShortTicketDate(date),
                              time,
                              ticket,
                              rego,
                              goods,
                              net,
                              direction,
                              QStringLiteral("$") + FormatAmount(value) + QLatin1Char(' '),
                              custom1,
                              custom2,
                              custom3};
    // "Detail" marks the record kind, and an empty Units field follows Net. This gives 13 fields
    // against the 11 shown, in the order csvHeader() gives.
    texts.csv = QStringList{QStringLiteral("Detail"),
                            IsoTicketDate(date),
                            time,
                            ticket,
                            rego,
                            goods,
                            netFigure ? FormatFigure(*netFigure) : net,
                            QString(),
                            direction,
                            FormatAmount(value),
                            custom1,
                            custom2,
                            custom3};
    return texts;
}

QStringList TicketDetailRow::csvHeader()
{
    // Built from headings(), so the custom captions in the CSV header follow the settings the same
    // way the screen headings do.
    QStringList header{QStringLiteral("Row")};
    header << headings().mid(0, 6) << QStringLiteral("Units") << headings().mid(6);
    // The Value heading (index 9) is replaced by its MoneyHeading form.
    header[ValueColumn] = MoneyHeading(header[ValueColumn]);
    return header;
}

// The CSV columns a spreadsheet should treat as numbers: Net (6) and Value (9).
QList<int> TicketDetailRow::csvNumberColumns()
{
    return {NetColumn, ValueColumn};
}

// "Total" in the Row field tells these records apart from "Detail" ones. The other 12 fields keep
// the detail layout, so the record reads correctly under csvHeader().
QStringList TicketDetailRow::csvTotal(const QString& name, const QString& weight,
                                      const QString& units, Decimal value)
{
    // name under Goods, weight under Net, then Units, value under Value.
    return {QStringLiteral("Total"),
            QString(),
            QString(),
            QString(),
            QString(),
            name,
            weight,
            units,
            QString(),
            FormatAmount(value),
            QString(),
            QString(),
            QString()};
}

} // namespace kv
