/*
 * Turns a saved ticket form into the ordered column/value pairs written to Tickets. TicketTypeFor
 * picks TYPE from the weighing kind and the contents flag. TicketColumns writes the common columns
 * first, then the status, weights and scale numbers, which differ for a cycle weigh's first pass,
 * a single tare-only or gross-only weighing, and a complete weighing.
 */
#include "ticket_columns.h"

#include "ticket_kinds.h"
#include "ticket_rules.h"

#include <optional>

namespace kv {

namespace {

// Scale numbers other than 1 and 2 leave the scale columns as they are.
std::optional<QString> scaleText(int scaleNumber)
{
    // Any other scale number, such as 0 or 3, gives no value, so no scale column is added at all.
    if (scaleNumber == 1 || scaleNumber == 2) {
        return QString::number(scaleNumber);
    }
    return std::nullopt;
}

// NUMNET is numeric: a net that is not a number is stored as no number.
QVariant numericNet(const QString& net)
{
    bool ok = false;
    // Only the success flag is used; the parsed double is dropped and the trimmed text is stored,
    // so " 12.5 " becomes "12.5" and "abc" becomes a null.
    net.trimmed().toDouble(&ok);
    return ok ? QVariant(net.trimmed()) : QVariant();
}

} // namespace

QString TicketTypeFor(const TicketForm& form)
{
    // Tare-only and gross-only saves store their weigh type itself as TYPE.
    if (form.weighType == WeighTypes::TareOnly || form.weighType == WeighTypes::GrossOnly) {
        return form.weighType;
    }
    if (form.weighType == WeighTypes::CycleWeigh) {
        return form.contentsOnly ? TicketTypes::CycleContents : TicketTypes::CycleMass;
    }
    return form.contentsOnly ? TicketTypes::ContentsOnly : TicketTypes::GrossMass;
}

bool IsPrintedWeighing(const QString& weighType)
{
    return weighType != WeighTypes::CycleWeigh;
}

ColumnValues TicketColumns(const TicketForm& form, const QString& ticketNo,
                           const QString& existingFirstScale)
{
    ColumnValues columns{
        {QStringLiteral("TICKETNO"), ticketNo},
        {QStringLiteral("DATE"), DateColumnFromBox(form.dateBox)},
        {QStringLiteral("TIME"), form.timeBox},
        {QStringLiteral("REGO"), form.rego},
        {QStringLiteral("CLIENTNAME"), form.client},
        {QStringLiteral("ACCOUNT"), form.account},
        {QStringLiteral("PRICETOPAY"), PriceAmount(form.priceBox, form.currencySymbol)},
    };
    // Index 0 of custom is unused; slots 1 to 6 go to CUSTOM1 to CUSTOM6.
    for (int i = 1; i <= 6; ++i) {
        columns.emplace_back(QStringLiteral("CUSTOM%1").arg(i), form.custom.at(i));
    }
    columns.insert(columns.end(), {
                                      {QStringLiteral("GOODS"), form.goods},
                                      {QStringLiteral("PRICEPT"), form.pricePerUnit},
                                      {QStringLiteral("TARE"), form.tare},
                                      {QStringLiteral("NET"), form.net},
                                      {QStringLiteral("NUMNET"), numericNet(form.net)},
                                      {QStringLiteral("DIRECTION"), form.direction},
                                      // Kept so a reprint names the driver of its own ticket.
                                      {QStringLiteral("DRIVER"), form.truckDriver},
                                      {QStringLiteral("TYPE"), TicketTypeFor(form)},
                                  });
    const std::optional<QString> scale = scaleText(form.scaleNumber);
    // A cycle weigh's first pass leaves the ticket open (status I), with the gross as its first
    // weight and no second weight.
    if (form.weighType == WeighTypes::CycleWeigh) {
        columns.emplace_back(QStringLiteral("STATUS"), QStringLiteral("I"));
        columns.emplace_back(QStringLiteral("FIRSTWGT"), form.gross);
        if (scale) {
            columns.emplace_back(QStringLiteral("FWSCALENO"), *scale);
        }
        return columns;
    }
    const bool single =
        form.weighType == WeighTypes::TareOnly || form.weighType == WeighTypes::GrossOnly;
    // Single weighings write no STATUS at all.
    if (!single) {
        columns.emplace_back(QStringLiteral("STATUS"), QStringLiteral("C"));
    }
    columns.emplace_back(QStringLiteral("FIRSTWGT"), form.tare);
    columns.emplace_back(QStringLiteral("SECONDWGT"), form.gross);
    // Example: a tare-only rewrite of a row whose FWSCALENO is "1", saved on scale 2, keeps "1"
    // and writes only SWSCALENO = "2".
    if (scale && (!single || existingFirstScale.isEmpty())) {
        columns.emplace_back(QStringLiteral("FWSCALENO"), *scale);
    }
    if (scale) {
        columns.emplace_back(QStringLiteral("SWSCALENO"), *scale);
    }
    return columns;
}

} // namespace kv
