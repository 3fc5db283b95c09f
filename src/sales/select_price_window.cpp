/*
 * Shows the touched item's name and one button per PriceChoice entry, numbered 1 to
 * PriceChoice::Count. The click lambda carries that number to btPriceClick, which uses number - 1
 * to index the choice's refusal, description and price. A refused price shows a message and keeps
 * the dialog open. Any other price is added as a line to the shared SaleLineTable and the dialog
 * accepts. Cancel only rejects.
 */
#include "select_price_window.h"

#include "hotkey_window_layout.h"
#include "sale_lines.h"
#include "ui/presenter.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TfmSelectprice::TfmSelectprice(const PriceChoice& choice, SaleLineTable& sale, QWidget* parent)
    : QDialog(parent), m_choice(choice), m_sale(sale)
{
    setObjectName(QStringLiteral("fmSelectprice"));
    setWindowTitle(QStringLiteral("Select Price"));
    move(50, 50);
    QFont large(QStringLiteral("Arial"));
    large.setPointSize(14);
    large.setBold(true);

    m_laItemName = new QLabel(m_choice.item, this);
    m_laItemName->setObjectName(QStringLiteral("laItemName"));
    // Plain text, so an item name is never read as rich-text markup.
    m_laItemName->setTextFormat(Qt::PlainText);
    m_laItemName->setFont(large);
    m_laItemName->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_laItemName);
    // Buttons are numbered from 1 for their object names and for priceButton, while the arrays are
    // indexed from 0.
    for (int n = 1; n <= PriceChoice::Count; ++n) {
        auto* button = new QPushButton(LiteralCaption(m_choice.caption(n - 1)), this);
        button->setObjectName(QStringLiteral("btPrice%1").arg(n));
        button->setFont(large);
        button->setMinimumSize(360, 56);
        // Return presses the price that has the focus.
        button->setAutoDefault(true);
        connect(button, &QPushButton::clicked, this, [this, n] { btPriceClick(n); });
        layout->addWidget(button);
        m_btPrice[n - 1] = button;
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("xpButton1"));
    cancel->setFont(large);
    cancel->setMinimumHeight(56);
    cancel->setAutoDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addSpacing(12);
    layout->addWidget(cancel);
}

void TfmSelectprice::btPriceClick(int number)
{
    // An empty refusal means the price may be used. Otherwise nothing is added, and the dialog
    // stays open for another price or Cancel.
    if (const QString refusal = m_choice.refusal(number - 1); !refusal.isEmpty()) {
        ShowMessageBox(refusal + QStringLiteral("\nNothing was added to the sale."));
        return;
    }
    // A full sale takes no more lines; the choice is dropped.
    m_sale.add(m_laItemName->text(), m_choice.description.at(number - 1),
               *m_choice.price.at(number - 1));
    accept();
}

} // namespace kv
