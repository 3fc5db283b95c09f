// The price of a ticket in each pricing mode, as the operator sets it in the
// ticket window: what is stored is what is printed, and one ticket's price
// never carries over to the next.
#include "config/settings.h"
#include "tickets/ticket_window.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;
using namespace kvtest;

namespace {

// The words of a printed line, however many blanks the text read back keeps between them.
QRegularExpression spacedAsPrinted(const QString& line)
{
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& word : words) {
        word = QRegularExpression::escape(word);
    }
    return QRegularExpression(words.join(QStringLiteral(" +")));
}

class TicketPrices : public TicketWindowFixture
{
protected:
    void SetUp() override
    {
        TicketWindowFixture::SetUp();
        seedRegisters(); // ABC123 with a tare of 14200; Clean Fill at 2 a unit
        Settings.PricePerTicket = QStringLiteral("25");
    }

    static void tick(QWidget& window, const char* name, bool on)
    {
        auto* box = qobject_cast<QCheckBox*>(&Control(window, QLatin1String(name)));
        if (box->isChecked() != on) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        }
        ASSERT_EQ(box->isChecked(), on) << name;
    }

    // A one-pass ticket of ABC123 weighed by hand at 32000 (net 17800), the
    // goods picked from the list when asked, the price typed over when given.
    void weigh(TfmTicket& window, bool pickGoods, const char* typedPrice)
    {
        tick(window, "ckManualWeighing", true);
        lookUp(window, QStringLiteral("ABC123"), QStringLiteral("New Ticket"));
        if (pickGoods) {
            // As the operator picks from the list.
            QComboBox& goods = combo(window, "cbProduct");
            const int index = goods.findText(QStringLiteral("Clean Fill"));
            ASSERT_GE(index, 0);
            goods.setCurrentIndex(index);
            emit goods.activated(index);
            EXPECT_EQ(text(window, "ebpricePerTonne"), QStringLiteral("2"));
        }
        RetypeInto(box(window, "ebGross"), QStringLiteral("32000"));
        EXPECT_EQ(text(window, "ebNet"), QStringLiteral("17800"));
        if (typedPrice) {
            tick(window, "ckOverridePrice", true);
            RetypeInto(box(window, "ebPriceToPay"), QLatin1String(typedPrice));
        }
    }

    // Accepts the ticket and returns the text it printed (empty when none).
    QString accept(TfmTicket& window)
    {
        const QStringList before = pdfFiles();
        QTest::mouseClick(
            qobject_cast<QPushButton*>(&Control(window, QStringLiteral("btPrintTicket"))),
            Qt::LeftButton);
        return printedSince(before);
    }
};

TEST_F(TicketPrices, WhatIsPrintedIsWhatIsStored)
{
    const struct
    {
        const char* name;
        const char* pricingMode;
        bool pickGoods;
        const char* typedPrice; // with "Override Price" ticked
        const char* message;    // when the ticket is refused
        const char* stored;     // PRICEPT|PRICETOPAY
        const char* printed;    // a price line of the ticket, or none
        const char* next;       // the next ticket, goods picked, nothing typed
    } cases[] = {
        {"per unit from the goods", "PricePerTonne", true, nullptr, nullptr, "2| 35600.00",
         "PRICE:  $ 35600.00", "2| 35600.00"},
        {"typed over without the symbol", "PricePerTonne", true, "150.00", nullptr, "2|150.00",
         "PRICE:  $ 150.00", "2| 35600.00"},
        {"typed over with the symbol", "PricePerTonne", true, "$150.00", nullptr, "2|150.00",
         "TOTAL PRICE:  $ 165.00", "2| 35600.00"},
        {"per ticket whatever the goods", "PricePerTicket", true, nullptr, nullptr, "2|25.00",
         "PRICE: $ 25.00", "2|25.00"},
        {"no pricing", "", true, nullptr, nullptr, "|", nullptr, "|"},
        {"per unit without goods", "PricePerTonne", false, nullptr,
         "No Product Selected or No Price To Pay", nullptr, nullptr, nullptr},
        {"per unit typed as nothing", "PricePerTonne", true, "$0.00",
         "No Product Selected or No Price To Pay", nullptr, nullptr, nullptr},
        {"a million", "PricePerTonne", true, "1000000",
         "Price To Pay 1000000 is too large: a ticket takes prices below 1,000,000.\nNothing "
         "was stored.",
         nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings.PricingMode = QLatin1String(c.pricingMode);
        TfmTicket window(db());
        showAndActivate(window);
        const qsizetype stored = tickets().size();
        const qsizetype messages = m_presenter->textsOf(QStringLiteral("message")).size();

        weigh(window, c.pickGoods, c.typedPrice);
        const QString printed = accept(window);
        const QStringList told = m_presenter->textsOf(QStringLiteral("message")).mid(messages);
        if (c.message) {
            EXPECT_EQ(tickets().size(), stored);
            EXPECT_TRUE(printed.isEmpty());
            EXPECT_EQ(told, QStringList{QLatin1String(c.message)});
            continue;
        }
        EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ticketColumns({"PRICEPT", "PRICETOPAY"}).value(stored), QLatin1String(c.stored));
        if (c.printed) {
            EXPECT_TRUE(printed.contains(spacedAsPrinted(QLatin1String(c.printed))))
                << printed.toStdString();
        } else {
            EXPECT_FALSE(printed.contains(QStringLiteral("PRICE"))) << printed.toStdString();
        }
        // A price typed over is for its own ticket.
        EXPECT_FALSE(qobject_cast<QCheckBox*>(&Control(window, QStringLiteral("ckOverridePrice")))
                         ->isChecked());

        weigh(window, true, nullptr);
        EXPECT_FALSE(accept(window).isEmpty());
        EXPECT_EQ(ticketColumns({"PRICEPT", "PRICETOPAY"}).value(stored + 1),
                  QLatin1String(c.next));
    }
}

} // namespace
