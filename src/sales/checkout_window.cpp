/*
 * The checkout dialog for a SaleLineTable. It copies the sale lines into an editable grid and
 * keeps the total, tax and ex-tax fields in step with the grid and with a typed total. It builds
 * the tendered amount from coin and note buttons. On a payment button it makes the invoice, checks
 * cash change and the account customer, and then records the sale through SalePayment, showing the
 * receipt number. m_filling stops grid edits made while filling from being treated as operator
 * edits.
 */
#include "checkout_window.h"

#include "checkout_figures.h"
#include "config/settings.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "db/database.h"
#include "db/sql_query.h"
#include "registers/register_controls.h"
#include "sale_invoice.h"
#include "sale_lines.h"
#include "ui/disconnect_controls.h"
#include "ui/edit_align.h"
#include "ui/presenter.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

enum Column
{
    ItemColumn = 0,
    PriceTypeColumn = 1,
    PriceColumn = 2
};

// The two lists are parallel by index. The 11 buttons fill a four-column grid in rows 0-2, which
// leaves cell (2, 3) free for CLEAR.
const QStringList TenderCaptions = {
    QStringLiteral("5c"),  QStringLiteral("10c"), QStringLiteral("20c"), QStringLiteral("50c"),
    QStringLiteral("$1"),  QStringLiteral("$2"),  QStringLiteral("$5"),  QStringLiteral("$10"),
    QStringLiteral("$20"), QStringLiteral("$50"), QStringLiteral("$100")};
const QStringList TenderNames = {
    QStringLiteral("btTend5c"),  QStringLiteral("btTend10c"), QStringLiteral("btTend20c"),
    QStringLiteral("btTend50c"), QStringLiteral("btTend1d"),  QStringLiteral("btTend2d"),
    QStringLiteral("btTend5d"),  QStringLiteral("btTend10d"), QStringLiteral("btTend20d"),
    QStringLiteral("btTend50d"), QStringLiteral("btTend100d")};
// The last two entries are empty. Those buttons show no text, and pressing one only clears
// m_PaymentType.
const QStringList PaymentCaptions = {QStringLiteral("CASH"),
                                     QStringLiteral("VISA"),
                                     QStringLiteral("EFT"),
                                     QStringLiteral("MCARD"),
                                     QStringLiteral("CHEQUE"),
                                     QStringLiteral("ACCOUNT"),
                                     QString(),
                                     QString()};

// Gives empty text when the cell has no item.
QString cellText(const QTableWidget& grid, int row, int column)
{
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? item->text() : QString();
}

TEditAlign* amountField(QWidget* parent, const QString& name)
{
    auto* field = new TEditAlign(parent);
    field->setObjectName(name);
    field->setTextAlignment(Qt::AlignRight);
    QFont font = field->font();
    font.setPointSize(16);
    font.setBold(true);
    field->setFont(font);
    field->setMinimumWidth(140);
    return field;
}

} // namespace

// The sale is held by reference, so it must outlive the dialog.
TfmCheckout::TfmCheckout(Database& database, SaleLineTable& sale, QWidget* parent)
    : QDialog(parent), m_database(database), m_sale(sale)
{
    setObjectName(QStringLiteral("fmCheckout"));
    setWindowTitle(QStringLiteral("Checkout"));
    // The controls must exist before the client list and fillFromSale write into them.
    buildControls();

    SqlQuery clients(m_database.connectionName(), QStringLiteral("qrCheckoutClients"));
    FillComboFromQuery(*m_cbClientName, clients, QStringLiteral("Clients"), QStringLiteral("NAME"),
                       QString(), QString());
    // No customer until one is picked.
    m_cbClientName->setCurrentIndex(-1);
    fillFromSale();
}

TfmCheckout::~TfmCheckout()
{
    DisconnectControls(*this);
}

void TfmCheckout::buildControls()
{
    QFont large(QStringLiteral("Arial"));
    large.setPointSize(12);
    large.setBold(true);

    // Every cell is created up front so that item() is never null for fillFromSale and
    // sgItemsEdited.
    m_sgItems = new QTableWidget(GridLines, 3, this);
    m_sgItems->setObjectName(QStringLiteral("sgItems"));
    m_sgItems->setHorizontalHeaderLabels(
        {QStringLiteral("Item Name"), QStringLiteral("Price Type"), QStringLiteral("Price")});
    m_sgItems->setColumnWidth(ItemColumn, 280);
    m_sgItems->setColumnWidth(PriceTypeColumn, 280);
    m_sgItems->setColumnWidth(PriceColumn, 100);
    m_sgItems->setMinimumWidth(280 + 280 + 100 + 60);
    m_sgItems->verticalHeader()->setDefaultSectionSize(24);
    // Any cell can be edited, and every change goes through sgItemsEdited.
    m_sgItems->setEditTriggers(QAbstractItemView::AllEditTriggers);
    for (int row = 0; row < GridLines; ++row) {
        for (int column = 0; column < 3; ++column) {
            auto* cell = new QTableWidgetItem;
            if (column == PriceColumn) {
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            m_sgItems->setItem(row, column, cell);
        }
    }
    connect(m_sgItems, &QTableWidget::itemChanged, this, &TfmCheckout::sgItemsEdited);

    m_ebSubTotal = amountField(this, QStringLiteral("ebSubTotal"));
    m_ebGST = amountField(this, QStringLiteral("ebGST"));
    m_ebTotal = amountField(this, QStringLiteral("ebTotal"));
    m_ebTendered = amountField(this, QStringLiteral("ebTendered"));
    m_ebChange = amountField(this, QStringLiteral("ebChange"));
    // The tax fields follow every change to the total, typed or set. Reformatting waits for
    // editingFinished, and a click is caught by the event filter, which clears the fields.
    connect(m_ebTotal, &QLineEdit::textChanged, this, &TfmCheckout::ebTotalChange);
    connect(m_ebTotal, &QLineEdit::editingFinished, this, &TfmCheckout::ebTotalExit);
    m_ebTotal->installEventFilter(this);

    auto* amounts = new QGridLayout;
    const std::pair<QString, TEditAlign*> fields[] = {{QStringLiteral("EX TAX"), m_ebSubTotal},
                                                      {QStringLiteral("TAX"), m_ebGST},
                                                      {QStringLiteral("TOTAL"), m_ebTotal},
                                                      {QStringLiteral("TEN&DER"), m_ebTendered},
                                                      {QStringLiteral("CHANGE"), m_ebChange}};
    int column = 0;
    for (const auto& [caption, field] : fields) {
        auto* label = new QLabel(caption, this);
        label->setFont(large);
        label->setBuddy(field);
        amounts->addWidget(label, 0, column);
        amounts->addWidget(field, 1, column);
        ++column;
    }

    auto* tender = new QGridLayout;
    for (int i = 0; i < TenderCaptions.size(); ++i) {
        auto* button = new QPushButton(TenderCaptions[i], this);
        button->setObjectName(TenderNames[i]);
        button->setFont(large);
        button->setMinimumSize(64, 48);
        button->setAutoDefault(false);
        // Each lambda keeps its own copy of the caption.
        connect(button, &QPushButton::clicked, this,
                [this, caption = TenderCaptions[i]] { btTendClick(caption); });
        // Index 10 ("$100") lands at row 2, column 2.
        tender->addWidget(button, i / 4, i % 4);
    }
    auto* clear = new QPushButton(QStringLiteral("CLEAR"), this);
    clear->setObjectName(QStringLiteral("btClearTender"));
    clear->setFont(large);
    clear->setMinimumSize(64, 48);
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, this, &TfmCheckout::btClearTenderClick);
    tender->addWidget(clear, 2, 3);

    auto* payments = new QGridLayout;
    for (int i = 0; i < PaymentCaptions.size(); ++i) {
        auto* button = new QPushButton(PaymentCaptions[i], this);
        // The first button is named "btPaymentType1", the rest "btpaymentType2" onward, and each
        // gets tag i + 1.
        button->setObjectName(i == 0 ? QStringLiteral("btPaymentType1")
                                     : QStringLiteral("btpaymentType%1").arg(i + 1));
        button->setProperty("tag", i + 1);
        button->setFont(large);
        button->setMinimumSize(96, 52);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this,
                [this, button] { btPaymentTypeClick(button->text()); });
        payments->addWidget(button, i / 4, i % 4);
    }

    m_cbClientName = new QComboBox(this);
    m_cbClientName->setObjectName(QStringLiteral("cbClientName"));
    m_cbClientName->setMinimumWidth(260);
    auto* clientLabel = new QLabel(QStringLiteral("Client Name"), this);
    clientLabel->setBuddy(m_cbClientName);

    m_ebBarcode = new QLineEdit(this);
    m_ebBarcode->setObjectName(QStringLiteral("ebBarcode"));
    // Only typed text is uppercased; setText does not emit textEdited, so this cannot loop. The
    // cursor is put back where it was.
    connect(m_ebBarcode, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != text.toUpper()) {
            const int cursor = m_ebBarcode->cursorPosition();
            m_ebBarcode->setText(text.toUpper());
            m_ebBarcode->setCursorPosition(cursor);
        }
    });
    auto* keypad = new QGridLayout;
    const std::pair<QString, QString> keys[] = {
        {QStringLiteral("bt7"), QStringLiteral("7")},
        {QStringLiteral("bt8"), QStringLiteral("8")},
        {QStringLiteral("bt9"), QStringLiteral("9")},
        {QStringLiteral("bt4"), QStringLiteral("4")},
        {QStringLiteral("bt5"), QStringLiteral("5")},
        {QStringLiteral("bt6"), QStringLiteral("6")},
        {QStringLiteral("bt1"), QStringLiteral("1")},
        {QStringLiteral("bt2"), QStringLiteral("2")},
        {QStringLiteral("bt3"), QStringLiteral("3")},
        {QStringLiteral("bt0"), QStringLiteral("0")},
        {QStringLiteral("bt00"), QStringLiteral("00")},
        {QStringLiteral("btPoint"), QStringLiteral(".")},
        {QStringLiteral("btMinus"), QStringLiteral("-")},
        {QStringLiteral("btEnter"), QStringLiteral("Enter")}};
    int key = 0;
    for (const auto& [name, caption] : keys) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setMinimumSize(48, 40);
        button->setAutoDefault(false);
        // Enter has no handler.
        if (name != QLatin1String("btEnter")) {
            connect(button, &QPushButton::clicked, this,
                    [this, caption = caption] { keypadClick(caption); });
        }
        // Three keys to a row: bt7 is at (0, 0) and btEnter at (4, 1).
        keypad->addWidget(button, key / 3, key % 3);
        ++key;
    }

    m_laPricetype = new QLabel(this);
    m_laPricetype->setObjectName(QStringLiteral("laPricetype"));
    m_laReceiptNo = new QLabel(this);
    m_laReceiptNo->setObjectName(QStringLiteral("laReceiptNo"));
    m_laReceiptNo->setFont(large);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("xpButton6"));
    close->setFont(large);
    close->setMinimumSize(96, 52);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(m_sgItems, 1);
    left->addLayout(amounts);
    left->addWidget(m_laReceiptNo);
    left->addWidget(m_laPricetype);
    auto* right = new QVBoxLayout;
    right->addLayout(tender);
    right->addSpacing(8);
    right->addLayout(payments);
    right->addSpacing(8);
    right->addWidget(clientLabel);
    right->addWidget(m_cbClientName);
    right->addSpacing(8);
    right->addWidget(m_ebBarcode);
    right->addLayout(keypad);
    right->addStretch(1);
    right->addWidget(close, 0, Qt::AlignRight);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    resize(1180, 720);
}

void TfmCheckout::fillFromSale()
{
    // Without this flag, each setText below would emit itemChanged and run sgItemsEdited in the
    // middle of filling.
    m_filling = true;
    m_ebTotal->clear();
    Decimal total;
    // Lines are written at their own index, so an unused line leaves an empty row. When no line is
    // used, the total field stays empty.
    for (int line = 0; line < SaleLineTable::Capacity && line < GridLines; ++line) {
        if (!m_sale.isUsed(line)) {
            continue;
        }
        const SaleLine& sale = m_sale.at(line);
        m_sgItems->item(line, ItemColumn)->setText(sale.Item);
        m_sgItems->item(line, PriceTypeColumn)->setText(sale.PriceType);
        m_sgItems->item(line, PriceColumn)->setText(sale.Price.format(2));
        total += sale.Price;
        m_ebTotal->setText(total.format(2));
    }
    m_filling = false;
}

void TfmCheckout::ebTotalChange()
{
    // Also runs on programmatic setText. Text that is not a number leaves the tax fields as they
    // were.
    const std::optional<TaxFigures> figures = TaxFiguresFor(m_ebTotal->text());
    if (!figures) {
        return;
    }
    m_ebGST->setText(figures->tax);
    m_ebSubTotal->setText(figures->beforeTax);
}

void TfmCheckout::ebTotalExit()
{
    // Written back when the operator is done typing, so the keystrokes of a
    // total are not reformatted under the cursor.
    if (const std::optional<TaxFigures> figures = TaxFiguresFor(m_ebTotal->text())) {
        // Written only when the text differs, so "12.50" is left alone while "12.5" becomes
        // "12.50".
        if (figures->total != m_ebTotal->text()) {
            m_ebTotal->setText(figures->total);
        }
    }
}

void TfmCheckout::ebTotalClick()
{
    // Clicking the total clears all three figures, ready for a new total to be typed.
    m_ebTotal->clear();
    m_ebGST->clear();
    m_ebSubTotal->clear();
}

bool TfmCheckout::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only watches the event; it always passes it on.
    if (watched == m_ebTotal && event->type() == QEvent::MouseButtonPress) {
        ebTotalClick();
    }
    return QDialog::eventFilter(watched, event);
}

void TfmCheckout::sgItemsEdited()
{
    if (m_filling) {
        return;
    }
    m_ebTotal->clear();
    Decimal total;
    for (int line = 0; line < SaleLineTable::Capacity && line < GridLines && m_sale.isUsed(line);
         ++line) {
        // A price that is not a number does not count; one with more than two
        // decimals counts, and is shown, as the cents the invoice will carry.
        QTableWidgetItem* cell = m_sgItems->item(line, PriceColumn);
        if (const std::optional<Decimal> price = Decimal::parseAmount(cell->text())) {
            const Decimal cents = price->roundedTo(2);
            // "3.456" is rewritten as "3.46". "3.5" is left as typed, because its value already
            // equals 3.50. The blocker keeps the rewrite from re-entering this method.
            if (cell->text() != cents.format(2) && *price != cents) {
                const QSignalBlocker quiet(m_sgItems);
                cell->setText(cents.format(2));
            }
            total += cents;
            // Each setText also recalculates the tax fields through ebTotalChange.
            m_ebTotal->setText(total.format(2));
        }
    }
}

void TfmCheckout::btTendClick(const QString& caption)
{
    try {
        m_ebTendered->setText(TenderAfterButton(m_ebTendered->text(), caption));
    } catch (const ConversionError& error) {
        // The tendered field keeps its old text.
        ShowMessageBox(error.message());
    }
}

void TfmCheckout::btClearTenderClick()
{
    m_ebTendered->clear();
}

std::vector<ReceiptLine> TfmCheckout::gridLines() const
{
    std::vector<ReceiptLine> lines;
    // Stops at the first row with an empty item name, so rows below a gap are not sent to the
    // invoice.
    for (int row = 0; row < GridLines; ++row) {
        const QString item = cellText(*m_sgItems, row, ItemColumn);
        if (item.isEmpty()) {
            break;
        }
        lines.push_back(ReceiptLine{item, cellText(*m_sgItems, row, PriceTypeColumn),
                                    cellText(*m_sgItems, row, PriceColumn)});
    }
    return lines;
}

void TfmCheckout::btPaymentTypeClick(const QString& caption)
{
    if (caption.isEmpty()) {
        // An empty caption comes from the two blank payment buttons. It records nothing.
        m_PaymentType = caption;
        return;
    }
    // Everything that would make the invoice wrong is refused before a
    // receipt number is taken or anything is printed.
    SaleInvoice invoice;
    try {
        // The invoice comes from the grid as it stands and from the total text; any Error is shown
        // and the sale stops.
        invoice = MakeSaleInvoice(gridLines(), m_ebTotal->text());
    } catch (const Error& error) {
        ShowMessageBox(error.message() + QStringLiteral("\nNothing was recorded."));
        return;
    }
    if (caption == QLatin1String("CASH")) {
        try {
            // Change is worked out against the invoice's total rather than the total field. When
            // the operator declines below, the negative change stays in the field.
            m_ebChange->setText(ChangeFor(m_ebTendered->text(), invoice.total.format(2)));
        } catch (const ConversionError& error) {
            ShowMessageBox(error.message() + QStringLiteral("\nNothing was recorded."));
            return;
        }
        if (m_ebChange->text().startsWith(QLatin1Char('-')) &&
            !AskQuestion(QStringLiteral("The amount tendered (%1) is less than the total (%2).\n"
                                        "Record the cash sale all the same?")
                             .arg(m_ebTendered->text(), invoice.total.format(2)),
                         QStringLiteral("YN"))) {
            return;
        }
    }
    // Set before the account check, so a refused ACCOUNT press still leaves m_PaymentType as
    // "ACCOUNT".
    m_PaymentType = caption;
    if (caption == QLatin1String("ACCOUNT") && m_cbClientName->currentText().isEmpty()) {
        ShowMessageBox(QStringLiteral("Select an Account Customer"));
        return;
    }
    const PaymentRequest request{caption, m_cbClientName->currentText(), invoice,
                                 m_ebTendered->text(), m_ebChange->text()};
    QString receiptNo;
    try {
        // Any std::exception from recording is shown, and the receipt label keeps its previous
        // text.
        receiptNo = SalePayment(m_database, Settings).pay(request);
    } catch (const std::exception& error) {
        ShowMessageBox(ExceptionText(error) +
                       QStringLiteral("\nThe sale was not recorded and no receipt was issued."
                                      "\nPress the payment button again to retry."));
        return;
    }
    m_laPricetype->clear();
    // A second press records and prints the sale again; the operator sees its new number.
    m_laReceiptNo->setText(QStringLiteral("%1 paid - Receipt No: %2").arg(caption, receiptNo));
}

void TfmCheckout::keypadClick(const QString& caption)
{
    // Appends the key's text to the barcode field. setText does not emit textEdited, so these
    // characters are not passed through the uppercase handler.
    m_ebBarcode->setText(m_ebBarcode->text() + caption);
}

} // namespace kv
