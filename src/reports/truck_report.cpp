/*
 * Totals the weight and value of each truck over a date range. It first lists the truck
 * registrations in a fixed order. It then makes one joined pass over the tickets, in which each
 * ticket carries its truck's 1-based rank in that same order, so rank minus one indexes the list.
 * Tickets without a second weight go into an UncountedWeights collection and are reported after
 * the pass. A figure that is not a number ends the pass and is thrown as ConversionError naming
 * the ticket. Finally, a row is added for each truck with weight above zero, followed by a grand
 * total.
 */
#include "config/settings.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/locale_decimal_reader.h"
#include "db/quote_identifier.h"
#include "report_builders.h"
#include "report_rows.h"
#include "report_values.h"
#include "uncounted_weights.h"

#include <optional>
#include <vector>

namespace kv {

namespace {

// Layout positions for the four columns of each row: name, weight, units and value.
const std::vector<int> TruckPositions{0, -12, 13, 21};

// The on-screen value, prefixed "$ "; CSV records carry FormatAmount of the same value instead.
QString money(Decimal value)
{
    return QStringLiteral("$ ") + value.format(2, 6);
}

// Qualifies a quoted column with t, the alias the ticket pass gives the Tickets table.
QString ticketColumn(const char* name)
{
    return QStringLiteral("t.") + QuoteIdentifier(QString::fromLatin1(name));
}

} // namespace

ReportDocument TruckReport(Database& db, const ReportRequest& request,
                           const ReportProgress& progress)
{
    ReportDocument document;
    document.kind = QStringLiteral("truck");
    document.csvHeader =
        QStringList{QStringLiteral("Row"), QStringLiteral("Truck ID"), QStringLiteral("Weight"),
                    QStringLiteral("Units"), MoneyHeading(QStringLiteral("Value"))};
    // Weight and Value in the header above.
    document.csvNumberColumns = {2, 4};
    document.addLine(QStringLiteral("KELVAMORAN TRUCK REPORT From ") + TitleDate(request.from) +
                     QStringLiteral("  To ") + TitleDate(request.to));
    document.addLine(QString());
    document.addColumns(
        {QStringLiteral("Truck ID"), QStringLiteral("Weight"), QString(), QStringLiteral("Value")},
        TruckPositions);

    // One per truck, at the index given by its rank in the registration order.
    struct Totals
    {
        QString rego;
        Decimal weight;
        Decimal value;
    };
    const QString rego = QuoteIdentifier(QStringLiteral("REGO"));
    const QString trucksTable = QuoteIdentifier(QStringLiteral("Trucks"));
    // Both statements use these bounds and order by registration and then serial. This keeps the
    // rank computed in the pass equal to the truck's place in trucks.
    const QVariantList regos{QString::fromLatin1(""), QStringLiteral("zzzzzzzzzzzzzzzzzzzzzzzzzz")};
    std::vector<Totals> trucks;
    {
        // Scoped so this statement is finished before the ticket pass opens the next one.
        ReportRows names(
            db,
            QStringLiteral("SELECT %1 FROM %2 WHERE %1 BETWEEN ? AND ? ORDER BY %1, serial")
                .arg(rego, trucksTable),
            regos);
        while (names.next()) {
            Totals truck;
            truck.rego = names.text(0);
            trucks.push_back(truck);
        }
    }

    // One pass over the tickets of every truck instead of a statement per
    // truck, with only the figures the totals need; a truck's tickets had no
    // order, so none is asked for. A figure that is not a number stops the
    // report once the pass is over, naming its ticket.
    struct BadFigure
    {
        qlonglong serial = 0;
        QString what;
        QString text;
    };
    std::optional<BadFigure> bad;
    UncountedWeights unweighed;
    {
        const LocaleDecimalReader numbers = LocaleDecimalReader::forStoredFigures();
        // The inner select ranks the trucks with row_number over the same filter and order as the
        // list above. The join then attaches that rank to every ticket whose date lies between the
        // request's from and to. The parameters are the two registration bounds followed by the
        // two dates.
        ReportRows rows(
            db,
            QStringLiteral("SELECT p.ord, %1, %2, %3, t.serial FROM (SELECT %4, row_number() OVER "
                           "(ORDER BY %4, serial) AS ord FROM %5 WHERE %4 BETWEEN ? AND ?) p JOIN "
                           "%6 t ON t.%4 = p.%4 WHERE %7 BETWEEN ? AND ?")
                .arg(ticketColumn("FIRSTWGT"), ticketColumn("SECONDWGT"),
                     ticketColumn("PRICETOPAY"), rego, trucksTable,
                     QuoteIdentifier(QStringLiteral("Tickets")), ticketColumn("DATE")),
            regos + QVariantList{StoredDate(request.from), StoredDate(request.to)}, progress);
        // An empty text counts 0; nothing when the text is not a number.
        const auto figure = [&numbers](const QString& text) -> std::optional<Decimal> {
            // Text that is blank after trimming counts as 0 as well, not only empty text.
            return QStringView(text).trimmed().isEmpty() ? std::optional<Decimal>(Decimal())
                                                         : numbers.read(text);
        };
        // Ends the pass at the first bad figure; the breaks below also leave at once.
        while (!bad && rows.next()) {
            // ord is 1-based, so ord 3 selects trucks[2].
            const int truck = rows.integer(0) - 1;
            if (truck < 0 || truck >= static_cast<int>(trucks.size())) {
                continue; // a truck added since its registration was read
            }
            Totals& totals = trucks[static_cast<std::size_t>(truck)];
            // Records the ticket's serial (field 4) and the raw text of the failing field, so the
            // ticket can be named after the statement is closed.
            const auto badFigure = [&rows](const char* what, int field) {
                return BadFigure{rows.text(4).toLongLong(), QString::fromLatin1(what),
                                 rows.text(field)};
            };
            // A ticket still waiting for its second weighing has no load yet;
            // like the goods report, the report says so and goes on.
            if (rows.text(2).trimmed().isEmpty()) {
                // The group is the truck's index, so the messages later come out in truck order.
                unweighed.add(truck, rows.text(4).toLongLong());
            } else {
                // Both weights are read before either is checked; when both are bad, the first
                // weight is the one reported.
                const std::optional<Decimal> first = figure(rows.text(1));
                const std::optional<Decimal> second = figure(rows.text(2));
                if (!first) {
                    bad = badFigure("first weight", 1);
                    break;
                }
                if (!second) {
                    bad = badFigure("second weight", 2);
                    break;
                }
                // abs makes the order of the weighings irrelevant: a first weight of 12000 and a
                // second of 4000 add 8000, and so do 4000 then 12000.
                totals.weight += (*second - *first).abs();
            }
            // The value counts for every ticket, including those left unweighed above.
            const std::optional<Decimal> value = figure(rows.text(3));
            if (!value) {
                bad = badFigure("value", 3);
                break;
            }
            totals.value += *value;
        }
    }
    if (bad) {
        // The ticket number is fetched by serial only after the pass is over. When no row comes
        // back, the message names an empty number.
        ReportRows ticket(db,
                          QStringLiteral("SELECT %1 FROM %2 WHERE serial = ?")
                              .arg(QuoteIdentifier(QStringLiteral("TICKETNO")),
                                   QuoteIdentifier(QStringLiteral("Tickets"))),
                          {bad->serial});
        const QString number = ticket.next() ? ticket.text(0) : QString();
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value (%2 of "
                                             "ticket %3)")
                                  .arg(bad->text, bad->what, number));
    }
    // Reached only when no figure was bad, so a thrown ConversionError means no unweighed messages
    // are shown.
    unweighed.tell(db);

    const QString& units = Settings.Units;
    // Adds one line: the shown columns, plus a CSV record whose first field is the kind ("Truck"
    // or "Total").
    const auto addRow = [&](const QString& kind, const QString& name, Decimal weight,
                            Decimal value) {
        const QString weightText = FormatWeight(weight, units);
        document.addColumns({name, weightText, units, money(value)}, TruckPositions,
                            {kind, name, weightText, units, FormatAmount(value)});
    };
    Decimal grandWeight;
    Decimal grandValue;
    // The grand totals include every truck, but only trucks with weight above zero get a row. A
    // truck whose tickets were all unweighed adds its value to the grand total without a row of
    // its own.
    for (const Totals& totals : trucks) {
        grandWeight += totals.weight;
        grandValue += totals.value;
        if (totals.weight > Decimal()) {
            addRow(QStringLiteral("Truck"), totals.rego, totals.weight, totals.value);
        }
    }

    document.addLine(QString());
    // A blank line separates the truck rows from the total row.
    addRow(QStringLiteral("Total"), QStringLiteral("Total:"), grandWeight, grandValue);
    return document;
}

} // namespace kv
