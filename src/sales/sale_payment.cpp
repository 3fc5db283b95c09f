/*
 * Records a payment inside one database transaction. It first checks that the sale fits account
 * tickets and that the receipt number can be counted on. Then, under an advisory lock, it picks
 * the receipt number, writes the account tickets (for ACCOUNT) and the item-transaction rows, and
 * prints the receipt, all before the transaction's end. The next number goes into the settings
 * only after the transaction returns, and FaultPoint markers sit between the steps. Because
 * nextReceiptNo reads the recorded numbers, a sale whose stored number failed to save still does
 * not reuse a number.
 */
#include "sale_payment.h"

#include "config/settings.h"
#include "config/settings_store.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/fault_point.h"
#include "core/text_helpers.h"
#include "core/timing.h"
#include "db/database.h"
#include "db/quote_identifier.h"
#include "db/sql_query.h"
#include "ui/presenter.h"

#include <QStringList>

namespace kv {

namespace {

const QString AccountPayment = QStringLiteral("ACCOUNT");

QString insertStatement(const QString& table, const QStringList& columns)
{
    QStringList quoted;
    QStringList marks;
    for (const QString& column : columns) {
        quoted << QuoteIdentifier(column);
        marks << QStringLiteral("?");
    }
    // One "?" per column: a table T with columns A and B gives INSERT INTO T (A,B) VALUES (?,?),
    // with the names quoted.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QuoteIdentifier(table), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

} // namespace

QString SalePayment::pay(const PaymentRequest& request)
{
    checkBeforeRecording(request);
    const QDateTime now = Clock::now();
    // The time is read once, so every row of the sale carries the same date (yyyyMMdd) and 24-hour
    // time.
    const QString date = now.toString(QStringLiteral("yyyyMMdd"));
    const QString time = now.toString(QStringLiteral("hh:mm:ss"));
    QString receiptNo;
    m_database.inTransaction([&] {
        // Held until commit or rollback: one workstation at a time picks a number.
        m_database.execute(QStringLiteral("SELECT pg_advisory_xact_lock(?)"),
                           {ReceiptNumberLockKey});
        // Picked after the lock is taken, so two workstations cannot both read the same highest
        // number.
        receiptNo = nextReceiptNo();
        FaultPoint("payment.before-insert");
        if (request.paymentType == AccountPayment) {
            insertAccountTickets(request, date, time);
            FaultPoint("payment.after-account-tickets");
        }
        insertItemTransactions(request, date, time, receiptNo);
        FaultPoint("payment.after-insert");
        // Tax and total are printed from the invoice's cent figures, not from the checkout's
        // fields.
        const Receipt receipt{request.invoice.receiptLines(),
                              request.invoice.tax.format(2),
                              request.invoice.total.format(2),
                              request.tendered,
                              request.change,
                              request.paymentType,
                              receiptNo};
        FaultPoint("payment.before-print");
        PrintReceipt(receipt, m_settings);
        FaultPoint("payment.before-commit");
    });
    FaultPoint("payment.after-commit");
    // Stores one above the number just used, outside the transaction.
    storeReceiptNo(IncrementNumberText(receiptNo, 1));
    FaultPoint("payment.after-receipt-no");
    return receiptNo;
}

void SalePayment::checkBeforeRecording(const PaymentRequest& request) const
{
    if (request.paymentType == AccountPayment) {
        CheckFitsAccountTickets(request.invoice, request.clientName);
    }
    // A receipt number that cannot be counted on is refused before anything is written.
    IncrementNumberText(m_settings.CurrentReceiptNo, 1);
}

QString SalePayment::nextReceiptNo() const
{
    // Ours, unless a recorded sale has used it or a higher one (another
    // workstation, or a stored number that went back): then the one above
    // the highest recorded, in our width.
    const QString number = m_settings.CurrentReceiptNo;
    SqlQuery used(m_database.connectionName(), QStringLiteral("qrReceiptNosUsed"));
    // Only all-digit numbers of 1 to 15 digits are compared, and they are compared as numerics, so
    // "0099" and "100" count as 99 and 100, not as texts.
    used.setSql(QStringLiteral(
                    "SELECT CAST(max(CAST(%2 AS numeric)) AS text) AS highest FROM %1 WHERE %2 ~ ?")
                    .arg(QuoteIdentifier(QStringLiteral("Itemtransactions")),
                         QuoteIdentifier(QStringLiteral("Receiptno"))),
                {QStringLiteral("^[0-9]{1,15}$")});
    used.open();
    const QString highest = used.isEmpty() ? QString() : used.text(QStringLiteral("highest"));
    if (highest.isEmpty()) {
        return number;
    }
    const QString above =
        PadLeft(IncrementNumberText(highest, 1), QLatin1Char('0'), static_cast<int>(number.size()));
    bool ours = false;
    const double current = StripSpaces(number).toDouble(&ours);
    // A number of ours that does not parse gives way to the number above the highest; "00042"
    // against "00058" also gives "00058".
    return ours && current >= above.toDouble() ? number : above;
}

void SalePayment::insertAccountTickets(const PaymentRequest& request, const QString& date,
                                       const QString& time)
{
    const QString statement = insertStatement(
        QStringLiteral("Tickets"),
        {QStringLiteral("TICKETNO"), QStringLiteral("DATE"), QStringLiteral("TIME"),
         QStringLiteral("CLIENTNAME"), QStringLiteral("GOODS"), QStringLiteral("PRICETOPAY"),
         QStringLiteral("TARE"), QStringLiteral("NET"), QStringLiteral("DIRECTION")});
    for (const InvoiceLine& line : request.invoice.lines) {
        // Each invoice line becomes one outgoing ticket with ticket number "ITEM", tare and net 0
        // and its price in cents, balancing lines included.
        m_database.execute(statement,
                           {QStringLiteral("ITEM"), date, time, request.clientName,
                            AccountGoods(line.item, line.priceType), line.price.format(2),
                            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("O")});
    }
}

void SalePayment::insertItemTransactions(const PaymentRequest& request, const QString& date,
                                         const QString& time, const QString& receiptNo)
{
    const QString statement =
        insertStatement(QStringLiteral("Itemtransactions"),
                        {QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Price"),
                         QStringLiteral("Paytype"), QStringLiteral("Tax"), QStringLiteral("Item"),
                         QStringLiteral("Pricetype"), QStringLiteral("Receiptno")});
    for (const InvoiceLine& line : request.invoice.lines) {
        // The Tax column takes each line's share from shareOutTax, so the rows of one receipt add
        // up to the invoice tax.
        m_database.execute(statement, {date, time, line.price.format(2), request.paymentType,
                                       line.tax.format(2), line.item, line.priceType, receiptNo});
    }
}

void SalePayment::storeReceiptNo(const QString& next)
{
    // The in-memory number changes first, so later payments in this session use it even when the
    // store fails to commit.
    m_settings.CurrentReceiptNo = next;
    const std::unique_ptr<SettingsStore> store = OpenSettingsStore();
    store->createKey(SettingsKey);
    store->writeText(SettingsKey, QStringLiteral("CurrentReceiptNo"), next);
    if (!store->commit()) {
        // The sale stands; the next payment still skips the numbers already used.
        ShowMessageBox(store->writeFailureText());
    }
}

} // namespace kv
