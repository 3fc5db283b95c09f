#include "sale_payment.h"

#include "config/settings.h"
#include "config/settings_store.h"
#include "core/errors.h"
#include "core/fault_point.h"
#include "core/text_helpers.h"
#include "core/timing.h"
#include "db/database.h"
#include "db/quote_identifier.h"
#include "db/sql_query.h"
#include "money.h"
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
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QuoteIdentifier(table), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

} // namespace

QString SalePayment::pay(const PaymentRequest& request)
{
    checkPrices(request);
    const QDateTime now = Clock::now();
    const QString date = now.toString(QStringLiteral("yyyyMMdd"));
    const QString time = now.toString(QStringLiteral("hh:mm:ss"));
    QString receiptNo;
    m_database.inTransaction([&] {
        // Held until commit or rollback: one workstation at a time picks a number.
        m_database.execute(QStringLiteral("SELECT pg_advisory_xact_lock(?)"),
                           {ReceiptNumberLockKey});
        receiptNo = firstFreeReceiptNo();
        FaultPoint("payment.before-insert");
        if (request.paymentType == AccountPayment) {
            insertAccountTickets(request, date, time);
            FaultPoint("payment.after-account-tickets");
        }
        insertItemTransactions(request, date, time, receiptNo);
        FaultPoint("payment.after-insert");
        Receipt receipt{request.lines,  request.tax,         request.total, request.tendered,
                        request.change, request.paymentType, receiptNo};
        FaultPoint("payment.before-print");
        PrintReceipt(receipt, m_settings);
        FaultPoint("payment.before-commit");
    });
    FaultPoint("payment.after-commit");
    storeReceiptNo(IncrementNumberText(receiptNo, 1));
    FaultPoint("payment.after-receipt-no");
    return receiptNo;
}

void SalePayment::checkPrices(const PaymentRequest& request) const
{
    for (std::size_t row = 0; row < request.lines.size(); ++row) {
        const QString& price = request.lines[row].price;
        if (!Money::fromText(price)) {
            throw ConversionError(
                QStringLiteral("The price \"%1\" of line %2 (%3) is not a number.")
                    .arg(price)
                    .arg(row + 1)
                    .arg(request.lines[row].item));
        }
    }
    // A receipt number that cannot be counted on is refused before anything is written.
    IncrementNumberText(m_settings.CurrentReceiptNo, 1);
}

QString SalePayment::firstFreeReceiptNo() const
{
    // The numbers in use from ours on, in one read: zero-padded numbers of one
    // width sort as texts.
    QString number = m_settings.CurrentReceiptNo;
    SqlQuery used(m_database.connectionName(), QStringLiteral("qrReceiptNosUsed"));
    used.setSql(
        QStringLiteral("SELECT DISTINCT %2 AS used FROM %1 WHERE length(%2) = ? AND %2 >= ? "
                       "ORDER BY 1")
            .arg(QuoteIdentifier(QStringLiteral("Itemtransactions")),
                 QuoteIdentifier(QStringLiteral("Receiptno"))),
        {static_cast<int>(number.size()), number});
    used.open();
    for (used.first(); !used.eof(); used.next()) {
        const QString taken = used.text(QStringLiteral("used"));
        if (taken == number) {
            number = IncrementNumberText(number, 1);
        } else if (taken > number) {
            break;
        }
    }
    return number;
}

void SalePayment::insertAccountTickets(const PaymentRequest& request, const QString& date,
                                       const QString& time)
{
    const QString statement = insertStatement(
        QStringLiteral("Tickets"),
        {QStringLiteral("TICKETNO"), QStringLiteral("DATE"), QStringLiteral("TIME"),
         QStringLiteral("CLIENTNAME"), QStringLiteral("GOODS"), QStringLiteral("PRICETOPAY"),
         QStringLiteral("TARE"), QStringLiteral("NET"), QStringLiteral("DIRECTION")});
    for (const ReceiptLine& line : request.lines) {
        m_database.execute(statement,
                           {QStringLiteral("ITEM"), date, time, request.clientName,
                            line.item + QStringLiteral(" - ") + line.priceType, line.price,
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
    for (const ReceiptLine& line : request.lines) {
        const Money price = *Money::fromText(line.price); // checked before the transaction
        m_database.execute(statement,
                           {date, time, line.price, request.paymentType,
                            TaxIncludedIn(price).toText(), line.item, line.priceType, receiptNo});
    }
}

void SalePayment::storeReceiptNo(const QString& next)
{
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
