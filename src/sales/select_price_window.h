#pragma once

#include "price_choice.h"

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;

namespace kv {

class SaleLineTable;

// "Select Price": one button per price of the touched item; a press adds a
// sale line with that price.
class TfmSelectprice final : public QDialog
{
    Q_OBJECT
public:
    TfmSelectprice(const PriceChoice& choice, SaleLineTable& sale, QWidget* parent = nullptr);

    QPushButton& priceButton(int number) const { return *m_btPrice.at(number - 1); } // 1..5

private:
    void btPriceClick(int number);

    PriceChoice m_choice;
    SaleLineTable& m_sale;
    QLabel* m_laItemName = nullptr;
    std::array<QPushButton*, PriceChoice::Count> m_btPrice{};
};

} // namespace kv
