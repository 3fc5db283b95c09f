#pragma once

#include "core/decimal.h"
#include "receipt.h"

#include <QString>
#include <vector>

namespace kv {

// The goods of the line that records a total typed over the sum of the lines.
inline const QString DiscountItem = QStringLiteral("DISCOUNT");     // total below the sum
inline const QString AdjustmentItem = QStringLiteral("ADJUSTMENT"); // total above the sum
inline const QString TotalPriceType = QStringLiteral("Total");

struct InvoiceLine
{
    QString item;
    QString priceType;
    Decimal price; // whole cents
    Decimal tax;   // whole cents; the lines' taxes add up to the invoice's tax
};

// One sale as it is printed and recorded: every figure in whole cents, the
// lines adding up to the total and their taxes to the tax.
struct SaleInvoice
{
    std::vector<InvoiceLine> lines;
    Decimal total;
    Decimal tax;

    std::vector<ReceiptLine> receiptLines() const;
};

// The invoice for the checkout's lines (their texts) and its TOTAL field.
// Each price is rounded to cents; a total typed over the sum of the lines
// adds a DISCOUNT or ADJUSTMENT line of the difference. The tax is one
// eleventh of the total, shared out over the lines by the largest remainders.
// Throws Error, before anything is recorded or printed, when there are no
// lines, a price is not a number, or the total is empty or not a number.
SaleInvoice MakeSaleInvoice(const std::vector<ReceiptLine>& lines, const QString& totalText);

// Throws Error naming the ticket column and its size when the client name, or
// a line's goods text (item + " - " + price type), is longer than an account
// ticket holds.
void CheckFitsAccountTickets(const SaleInvoice& invoice, const QString& clientName);

// The goods text of an account ticket for a sale line.
QString AccountGoods(const QString& item, const QString& priceType);
// Why a client name or goods text cannot go on an account ticket; empty when it can.
QString AccountClientProblem(const QString& clientName);
QString AccountGoodsProblem(const QString& goods);

} // namespace kv
