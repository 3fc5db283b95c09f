/*
 * Checks a ticket form before it is saved and builds the operator's message for the first problem
 * found: a missing registration, a malformed ticket number, or a text longer than its Tickets
 * column. Each message ends with the note that nothing was stored or printed.
 */
#include "ticket_form_checks.h"

#include "registers/column_width.h"
#include "ticket_form.h"

#include <utility>
#include <vector>

namespace kv {

namespace {

constexpr int TicketNoDigits = 6;

// One checked box: the caption named in the message, the Tickets column whose width limits it, and
// its text.
struct Field
{
    QString caption;
    QString column;
    QString text;
};

std::vector<Field> textFields(const TicketForm& form)
{
    std::vector<Field> fields{
        {QStringLiteral("Vehicle Rego"), QStringLiteral("REGO"), form.rego},
        {QStringLiteral("Client Name"), QStringLiteral("CLIENTNAME"), form.client},
        {QStringLiteral("Account No"), QStringLiteral("ACCOUNT"), form.account},
        {QStringLiteral("Goods \\ Product"), QStringLiteral("GOODS"), form.goods},
        {QStringLiteral("Price / Unit"), QStringLiteral("PRICEPT"), form.pricePerUnit},
        {QStringLiteral("Driver"), QStringLiteral("DRIVER"), form.truckDriver},
    };
    // Custom boxes are checked only when they are shown.
    for (int i = 1; i <= 6; ++i) {
        if (form.customShown.at(i)) {
            fields.push_back(
                {form.customLabel.at(i), QStringLiteral("CUSTOM%1").arg(i), form.custom.at(i)});
        }
    }
    return fields;
}

} // namespace

std::optional<QString> TypedTicketNumber(const QString& typed)
{
    // Nothing is trimmed, so " 12" fails at its blank.
    if (typed.isEmpty() || typed.size() > TicketNoDigits) {
        return std::nullopt;
    }
    for (const QChar c : typed) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    // Example: "42" becomes "000042".
    return typed.rightJustified(TicketNoDigits, u'0');
}

QString TicketFormProblem(const TicketForm& form)
{
    const QString nothingDone = QStringLiteral("\nNothing was stored or printed.");
    if (form.rego.trimmed().isEmpty()) {
        return QStringLiteral("No vehicle: enter its registration and press Enter first.") +
               nothingDone;
    }
    // A stored number must already be padded: "42" fails because it pads to "000042", while an
    // empty number passes.
    if (!form.ticketNo.isEmpty() && TypedTicketNumber(form.ticketNo) != form.ticketNo) {
        return QStringLiteral("Ticket number \"%1\" is not a number of up to six digits.")
                   .arg(form.ticketNo) +
               nothingDone;
    }
    for (const Field& field : textFields(form)) {
        const int limit = ColumnWidth(QStringLiteral("Tickets"), field.column);
        // A limit of zero or less leaves the field unchecked.
        if (limit > 0 && field.text.size() > limit) {
            return QStringLiteral("%1 \"%2\" is %3 characters long; a ticket holds at most %4.")
                       .arg(field.caption, field.text)
                       .arg(field.text.size())
                       .arg(limit) +
                   nothingDone;
        }
    }
    return {};
}

} // namespace kv
