#pragma once

#include <QString>
#include <vector>

namespace kv {

struct SettingsRecord;

// One line of a sale as the checkout grid shows it (the texts, not numbers).
struct ReceiptLine
{
    QString item;
    QString priceType;
    QString price;
};

// What one printed receipt shows: the checkout's lines and fields at the payment.
struct Receipt
{
    std::vector<ReceiptLine> lines; // the sale lines, without the headings
    QString tax;
    QString total;
    QString tendered; // empty: no tender rows
    QString change;
    QString paymentType;
    QString receiptNo;
};

// Prints the tax invoice through the output engine on the receipt printer, with
// the settings' logo, header and footer lines. A failure (logo, printer) is thrown.
void PrintReceipt(const Receipt& receipt, const SettingsRecord& settings);

} // namespace kv
