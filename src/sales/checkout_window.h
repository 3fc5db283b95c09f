#pragma once

#include "sale_payment.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv {

class Database;
class SaleLineTable;
class TEditAlign;

// "Checkout": the sale's lines with their total and tax, the tender, and the
// payment buttons that record the sale and print its receipt.
class TfmCheckout final : public QDialog
{
    Q_OBJECT
public:
    static constexpr int GridLines = 100;

    TfmCheckout(Database& database, SaleLineTable& sale, QWidget* parent = nullptr);
    ~TfmCheckout() override;
    TfmCheckout(const TfmCheckout&) = delete;
    TfmCheckout& operator=(const TfmCheckout&) = delete;

    // The caption of the last payment button pressed.
    const QString& PaymentType() const { return m_PaymentType; }
    // The grid's lines from the first up to the first without an item.
    std::vector<ReceiptLine> gridLines() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fillFromSale();
    void ebTotalChange();
    void ebTotalExit();
    void ebTotalClick();
    void sgItemsEdited();
    void btTendClick(const QString& caption);
    void btClearTenderClick();
    void btPaymentTypeClick(const QString& caption);
    void keypadClick(const QString& caption);

    Database& m_database;
    SaleLineTable& m_sale;
    QString m_PaymentType;
    bool m_filling = false;

    QTableWidget* m_sgItems = nullptr;
    TEditAlign* m_ebSubTotal = nullptr;
    TEditAlign* m_ebGST = nullptr;
    TEditAlign* m_ebTotal = nullptr;
    TEditAlign* m_ebTendered = nullptr;
    TEditAlign* m_ebChange = nullptr;
    QComboBox* m_cbClientName = nullptr;
    QLineEdit* m_ebBarcode = nullptr;
    QLabel* m_laPricetype = nullptr;
    QLabel* m_laReceiptNo = nullptr;
};

} // namespace kv
