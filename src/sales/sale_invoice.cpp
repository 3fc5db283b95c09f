/*
 * Turns the checkout's line texts and its typed total into an invoice in whole cents. Each price
 * is parsed and rounded, and a DISCOUNT or ADJUSTMENT line takes up any gap between the total and
 * the sum of the lines. shareOutTax then splits one eleventh of the total over the lines, so the
 * line taxes add up exactly to the invoice tax. The account-ticket checks compare texts with the
 * widths of the Tickets columns and gather every problem into a single Error.
 */
#include "sale_invoice.h"

#include "core/errors.h"
#include "registers/column_width.h"
#include "sales_tax.h"

#include <QStringList>
#include <algorithm>
#include <numeric>

namespace kv {

namespace {

QString tooLong(const QString& what, const QString& text, const QString& column)
{
    const int width = ColumnWidth(QStringLiteral("Tickets"), column);
    // A width of zero or less is treated as no known limit, so nothing is reported.
    if (width <= 0 || text.size() <= width) {
        return {};
    }
    // Reads, for example: The goods "X" has 45 characters; the GOODS of an account ticket holds
    // 40.
    return QStringLiteral("The %1 \"%2\" has %3 characters; the %4 of an account ticket holds %5.")
        .arg(what, text)
        .arg(text.size())
        .arg(column)
        .arg(width);
}

// Floor division for cents by a positive divisor.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    // C++ division truncates toward zero: -23 / 11 is -2, so the floor is -3, and the remainder
    // -23 - (-33) = 10 stays in 0..10 for negative lines too.
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Shares round(total / 11) out over the lines: each takes the floor of its
// own eleventh and the cents left over go to the largest remainders, first
// line first on a tie.
void shareOutTax(SaleInvoice& invoice)
{
    // The target comes from the total rounded once, not from adding up roundings of each line.
    const std::int64_t target = TaxIncludedIn(invoice.total).cents();
    std::vector<std::int64_t> taxes;
    std::vector<std::int64_t> remainders;
    for (const InvoiceLine& line : invoice.lines) {
        const std::int64_t cents = line.price.cents();
        const std::int64_t floor = floorDiv(cents, 11);
        taxes.push_back(floor);
        remainders.push_back(cents - floor * 11);
    }
    // Example: lines of 5.00 and 6.00, total 11.00. The target is 100; the floors are 45
    // (remainder 5) and 54 (remainder 6), leaving 1 cent for the 6.00 line, which ends at 55.
    std::int64_t left = target - std::accumulate(taxes.begin(), taxes.end(), std::int64_t{0});
    std::vector<std::size_t> order(taxes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A stable sort keeps the earlier line first among equal remainders.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
    // Cents are only ever added here; with left at zero no line changes.
    for (std::size_t i = 0; i < order.size() && left > 0; ++i, --left) {
        ++taxes[order[i]];
    }
    for (std::size_t i = 0; i < taxes.size(); ++i) {
        // The taxes follow the order of the lines, so the DISCOUNT or ADJUSTMENT line gets its own
        // share too, negative for a discount.
        invoice.lines[i].tax = Decimal::fromCents(taxes[i]);
    }
    invoice.tax = Decimal::fromCents(target);
}

} // namespace

std::vector<ReceiptLine> SaleInvoice::receiptLines() const
{
    std::vector<ReceiptLine> texts;
    for (const InvoiceLine& line : lines) {
        texts.push_back(ReceiptLine{line.item, line.priceType, line.price.format(2)});
    }
    return texts;
}

SaleInvoice MakeSaleInvoice(const std::vector<ReceiptLine>& lines, const QString& totalText)
{
    if (lines.empty()) {
        throw Error(QStringLiteral("There is nothing to pay for: the sale has no lines."));
    }
    SaleInvoice invoice;
    Decimal sum;
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const ReceiptLine& line = lines[row];
        const std::optional<Decimal> price = Decimal::parseAmount(line.price);
        if (!price) {
            throw ConversionError(
                QStringLiteral("The price \"%1\" of line %2 (%3) is not a number.")
                    .arg(line.price)
                    .arg(row + 1)
                    .arg(line.item));
        }
        // Rounded before it is summed, so the sum is compared in cents with the rounded total.
        invoice.lines.push_back(InvoiceLine{line.item, line.priceType, price->roundedTo(2), {}});
        sum += invoice.lines.back().price;
    }
    const std::optional<Decimal> total = Decimal::parseAmount(totalText);
    if (!total) {
        throw ConversionError(
            totalText.trimmed().isEmpty()
                ? QStringLiteral("The TOTAL is empty.")
                : QStringLiteral("The TOTAL \"%1\" is not a number.").arg(totalText));
    }
    invoice.total = total->roundedTo(2);
    // Example: lines of 4.00 and 6.00 with a TOTAL of 9.50 add a DISCOUNT line of -0.50; a TOTAL
    // of 10.20 adds an ADJUSTMENT of 0.20, both with price type "Total".
    if (invoice.total != sum) {
        const Decimal difference = invoice.total - sum;
        invoice.lines.push_back(InvoiceLine{difference < Decimal() ? DiscountItem : AdjustmentItem,
                                            TotalPriceType,
                                            difference,
                                            {}});
    }
    // Runs after the balancing line is added, so that line is part of the split.
    shareOutTax(invoice);
    return invoice;
}

QString AccountGoods(const QString& item, const QString& priceType)
{
    // The same text is checked and inserted as GOODS, so the check measures exactly what is
    // written.
    return item + QStringLiteral(" - ") + priceType;
}

QString AccountClientProblem(const QString& clientName)
{
    return tooLong(QStringLiteral("client name"), clientName, QStringLiteral("CLIENTNAME"));
}

QString AccountGoodsProblem(const QString& goods)
{
    return tooLong(QStringLiteral("goods"), goods, QStringLiteral("GOODS"));
}

void CheckFitsAccountTickets(const SaleInvoice& invoice, const QString& clientName)
{
    QStringList problems;
    if (const QString problem = AccountClientProblem(clientName); !problem.isEmpty()) {
        problems << problem;
    }
    // Each line is checked, the DISCOUNT or ADJUSTMENT line included.
    for (const InvoiceLine& line : invoice.lines) {
        if (const QString problem = AccountGoodsProblem(AccountGoods(line.item, line.priceType));
            !problem.isEmpty()) {
            problems << problem;
        }
    }
    if (!problems.isEmpty()) {
        // Every problem goes into one message, one per line, so all can be corrected at once.
        throw Error(problems.join(QLatin1Char('\n')));
    }
}

} // namespace kv
