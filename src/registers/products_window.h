#pragma once

#include "register_table.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kv {

class Database;

// "Products": the register of goods with product code and price per unit.
// The stock level belongs to the ticket saving; a save here keeps it.
class TfmProducts final : public QDialog
{
    Q_OBJECT
public:
    explicit TfmProducts(Database& database, QWidget* parent = nullptr);
    ~TfmProducts() override;

private:
    void buildControls();
    void FormCreate();
    void cbProductNameClick();
    void xpButton1Click();
    void xpButton2Click();
    void xpButton3Click();
    void refillNames();
    RegisterRecord boxes() const;

    RegisterTable m_products;

    QComboBox* m_cbProductName = nullptr;
    QLineEdit* m_ebProductCode = nullptr;
    QLineEdit* m_ebPricePertonne = nullptr;
    QTableView* m_DBGrid1 = nullptr;
    QPushButton* m_xpButton1 = nullptr;
    QPushButton* m_xpButton2 = nullptr;
    QPushButton* m_xpButton3 = nullptr;
};

} // namespace kv
