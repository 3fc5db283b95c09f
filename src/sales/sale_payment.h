#pragma once

#include "sale_invoice.h"

#include <QString>
#include <vector>

namespace kv {

class Database;
struct SettingsRecord;

// Key of the PostgreSQL advisory lock that serialises receipt numbering
// between counter workstations ("KVRC"); ticket numbering uses another one.
inline constexpr qint64 ReceiptNumberLockKey = 0x4B565243;

// One press of a payment button, as the checkout shows it at that moment.
struct PaymentRequest
{
    QString paymentType; // the button's caption
    QString clientName;  // the account customer, for "ACCOUNT"
    SaleInvoice invoice;
    QString tendered;
    QString change;
};

// Records a payment and prints its receipt as one unit: the Itemtransactions
// rows, the account's Tickets rows and the printed receipt either all happen
// or none does. The receipt number is the workstation's CurrentReceiptNo,
// moved past numbers another workstation has used, and advanced and stored
// only once the rows are committed; it never falls to a number a recorded
// sale has used.
class SalePayment final
{
public:
    SalePayment(Database& database, SettingsRecord& settings)
        : m_database(database), m_settings(settings)
    {}

    // Returns the receipt number printed. Throws (and records nothing, leaves
    // the number alone) on an account sale whose texts do not fit a ticket, a
    // receipt number that cannot be counted on, a printer or logo failure, or
    // a database error.
    QString pay(const PaymentRequest& request);

private:
    void checkBeforeRecording(const PaymentRequest& request) const;
    QString nextReceiptNo() const;
    void insertAccountTickets(const PaymentRequest& request, const QString& date,
                              const QString& time);
    void insertItemTransactions(const PaymentRequest& request, const QString& date,
                                const QString& time, const QString& receiptNo);
    void storeReceiptNo(const QString& next);

    Database& m_database;
    SettingsRecord& m_settings;
};

} // namespace kv
