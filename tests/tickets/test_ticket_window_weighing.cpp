// The ticket window as an operator weighs trucks with it: the live weight
// from the scale simulator, the registration typed, the ticket chosen, the
// buttons pressed; every ticket stored and printed to PDF and read back.
#include "config/settings.h"
#include "support/screenshots.h"
#include "tickets/ticket_selection_window.h"
#include "tickets/ticket_window.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace kv;
using namespace kvtest;

namespace {

class TicketWeighing : public TicketWindowFixture
{
protected:
    void SetUp() override
    {
        TicketWindowFixture::SetUp();
        seedRegisters();
        startScale(QStringLiteral("14200"));
    }

    // Sets the scale and waits until the window's box shows it.
    void scaleShows(TfmTicket& window, const char* weight, const char* boxName = "ebGross")
    {
        m_simulator->setWeight(QLatin1String(weight));
        EXPECT_TRUE(waitUntil([&] { return text(window, boxName) == QLatin1String(weight); }))
            << boxName << " shows " << text(window, boxName).toStdString() << ", not " << weight;
    }

    // Types the goods; the completion list that opens is dismissed, as the
    // operator does by moving on.
    void typeProduct(TfmTicket& window, const QString& goods)
    {
        QTest::keyClicks(combo(window, "cbProduct").lineEdit(), goods);
        if (QWidget* popup = QApplication::activePopupWidget()) {
            QTest::keyClick(popup, Qt::Key_Escape);
        }
        EXPECT_EQ(text(window, "cbProduct"), goods);
    }

    // Presses a button and returns the PDF file it printed (empty when none).
    QString press(TfmTicket& window, const char* button)
    {
        const QStringList before = pdfFiles();
        QTest::mouseClick(qobject_cast<QPushButton*>(&Control(window, QLatin1String(button))),
                          Qt::LeftButton);
        const QStringList after = pdfFiles();
        for (const QString& file : after) {
            if (!before.contains(file)) {
                return pdfPath(file);
            }
        }
        return {};
    }

    // The stored columns that change from kind to kind.
    QStringList lastTicket()
    {
        return {ticketColumns({"TICKETNO", "REGO", "TYPE", "STATUS", "FIRSTWGT", "SECONDWGT",
                               "TARE", "NET", "FWSCALENO", "SWSCALENO", "DRIVER", "GOODS"})
                    .value(-1 + static_cast<int>(tickets().size()))};
    }

    // The character column (from 1) at which each word starts on a page
    // ticket, measured from "Ticket" at column 1 and the fixed pitch.
    static double columnOf(const PdfWords& words, const PdfWord& word)
    {
        const PdfWord origin = words.find(QStringLiteral("Ticket")).front();
        const PdfWord measured = words.find(QStringLiteral("MEASUREMENT")).front();
        const double pitch = (measured.xMax - measured.xMin) / 11.0;
        return 1.0 + (word.xMin - origin.xMin) / pitch;
    }

    // Checks the three weight lines of a page ticket: texts and the 47th column.
    void checkPageWeights(const QString& pdf, const char* gross, const char* tare, const char* net)
    {
        ASSERT_FALSE(pdf.isEmpty());
        const QString page = PdfLayoutText(pdf);
        EXPECT_TRUE(page.contains(QStringLiteral("GROSS MASS: %1 Kg").arg(gross)))
            << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("TARE MASS: %1 Kg").arg(tare)));
        EXPECT_TRUE(page.contains(QStringLiteral("NETT MASS: %1 Kg").arg(net)));
        const PdfWords words = ReadPdfWords(pdf);
        // Each value is the word after its line's "MASS:".
        std::vector<double> columns;
        for (std::size_t i = 0; i + 1 < words.words.size(); ++i) {
            if (words.words[i].text == QLatin1String("MASS:")) {
                columns.push_back(columnOf(words, words.words[i + 1]));
            }
        }
        ASSERT_EQ(columns.size(), 3U);
        for (const double column : columns) {
            EXPECT_NEAR(column, 47.0, 0.2);
        }
    }
};

TEST_F(TicketWeighing, TwoPassesEmptyInLoadedOutAndTheReverse)
{
    Settings.PricingMode.clear(); // weights only: no price is asked for
    TfmTicket window(db());
    showAndActivate(window);
    EXPECT_EQ(text(window, "ebTicketNo"), QStringLiteral("000001"));

    // Empty in: a cycle weigh, stored open and not printed.
    scaleShows(window, "14200");
    m_presenter->queueAnswer(true); // CYCLE WEIGH THIS VEHICLE?
    lookUp(window, QStringLiteral("ABC123"), QStringLiteral("New Ticket"));
    EXPECT_EQ(window.WeighType(), QStringLiteral("CYCLE WEIGH"));
    EXPECT_EQ(text(window, "cbClientName"), QStringLiteral("Acme Waste"));
    EXPECT_EQ(text(window, "ebAccount"), QStringLiteral("AC01"));
    EXPECT_EQ(text(window, "ebTare"), QStringLiteral("0"));
    typeProduct(window, QStringLiteral("Clean Fill"));
    m_presenter->queueAnswer(false); // CONTENTS ONLY?
    EXPECT_TRUE(press(window, "btPrintTicket").isEmpty());
    EXPECT_EQ(lastTicket(),
              QStringList{
                  "000001|ABC123|CYCLE MASS|I|14200|<null>|0|14200|1|<null>|Sam Hill|Clean Fill"});
    EXPECT_EQ(text(window, "ebTicketNo"), QStringLiteral("000002"));
    EXPECT_EQ(text(window, "cbTruckRego"), QString());

    // Loaded out: the open ticket is completed, the tare is its first weight.
    scaleShows(window, "32000");
    lookUp(window, QStringLiteral("ABC123"), QStringLiteral("Complete Ticket: 000001"));
    EXPECT_EQ(window.TicketMode(), QStringLiteral("Complete Ticket: 000001"));
    EXPECT_EQ(text(window, "ebTicketNo"), QStringLiteral("000001"));
    EXPECT_EQ(text(window, "ebTare"), QStringLiteral("14200"));
    EXPECT_EQ(text(window, "cbProduct"), QStringLiteral("Clean Fill"));
    EXPECT_FALSE(window.LiveToTare());
    EXPECT_FALSE(Control(window, QStringLiteral("btTareOnly")).isVisible());
    EXPECT_TRUE(waitUntil([&] { return text(window, "ebNet") == QLatin1String("17800"); }));
    saveScreenshot(window, QStringLiteral("ticket_window_mid_weighing"));
    m_presenter->queueAnswer(false);
    const QString first = press(window, "btPrintTicket");
    EXPECT_EQ(
        lastTicket(),
        QStringList{"000001|ABC123|GROSS MASS|C|14200|32000|14200|17800|1|1|Sam Hill|Clean Fill"});
    checkPageWeights(first, "32000", "14200", "17800");
    EXPECT_TRUE(
        PdfLayoutText(first).contains(QStringLiteral("Name of Driver of Vehicle: Sam Hill")));
    EXPECT_TRUE(Control(window, QStringLiteral("btTareOnly")).isVisible());

    // Loaded in, empty out: the tare box follows the scale on the second pass.
    scaleShows(window, "32000");
    m_presenter->queueAnswer(true);
    lookUp(window, QStringLiteral("ABC123"), QStringLiteral("New Ticket"));
    m_presenter->queueAnswer(false);
    EXPECT_TRUE(press(window, "btPrintTicket").isEmpty());
    EXPECT_EQ(lastTicket(),
              QStringList{"000002|ABC123|CYCLE MASS|I|32000|<null>|0|32000|1|<null>|Sam Hill|"});
    scaleShows(window, "14200");
    lookUp(window, QStringLiteral("ABC123"), QStringLiteral("Complete Ticket: 000002"));
    EXPECT_TRUE(window.LiveToTare());
    EXPECT_EQ(text(window, "ebGross"), QStringLiteral("32000"));
    scaleShows(window, "14100", "ebTare");
    EXPECT_EQ(text(window, "ebGross"), QStringLiteral("32000"));
    EXPECT_TRUE(waitUntil([&] { return text(window, "ebNet") == QLatin1String("17900"); }));
    m_presenter->queueAnswer(true); // contents only
    const QString second = press(window, "btPrintTicket");
    EXPECT_EQ(tickets().size(), 2);
    EXPECT_EQ(lastTicket(),
              QStringList{"000002|ABC123|CONTENTS ONLY|C|14100|32000|14100|17900|1|1|Sam Hill|"});
    checkPageWeights(second, "32000", "14100", "17900");
    EXPECT_TRUE(PdfLayoutText(second).contains(QStringLiteral("CONTENTS ONLY")));
    EXPECT_FALSE(window.LiveToTare());
}

TEST_F(TicketWeighing, OnePassTareOnlyGrossOnlyAndADriverCode)
{
    TfmTicket window(db());
    showAndActivate(window);
    // Each stored ticket is told with its scale, for the crossing it belongs to.
    QStringList saved;
    QObject::connect(&window, &TfmTicket::ticketSaved, [&](const QString& number, int scale) {
        saved << QStringLiteral("%1@%2").arg(number).arg(scale);
    });

    // One pass against the stored tare, priced per unit.
    scaleShows(window, "32000");
    m_presenter->queueAnswer(false); // not a cycle weigh
    lookUp(window, QStringLiteral("ABC123"), QStringLiteral("New Ticket"));
    EXPECT_EQ(window.WeighType(), QStringLiteral("COMPLETE"));
    EXPECT_EQ(text(window, "ebTare"), QStringLiteral("14200"));
    typeProduct(window, QStringLiteral("Clean Fill"));
    QTest::keyClicks(&box(window, "ebpricePerTonne"), QStringLiteral("2"));
    EXPECT_EQ(text(window, "ebPriceToPay"), QStringLiteral("$ 35600.00"));
    m_presenter->queueAnswer(false);
    const QString onePass = press(window, "btPrintTicket");
    EXPECT_EQ(
        lastTicket(),
        QStringList{"000001|ABC123|GROSS MASS|C|14200|32000|14200|17800|1|1|Sam Hill|Clean Fill"});
    EXPECT_EQ(ticketColumns({"PRICEPT", "PRICETOPAY"}), QStringList{"2| 35600.00"});
    checkPageWeights(onePass, "32000", "14200", "17800");
    EXPECT_TRUE(PdfLayoutText(onePass).contains(
        QRegularExpression(QStringLiteral("PRICE: +\\$ 35600\\.00"))));
    // After the print the price boxes are ready for the next ticket, priced per unit
    // without a price until it gets one.
    EXPECT_EQ(text(window, "ebpricePerTonne"), QString());
    EXPECT_EQ(text(window, "ebPriceToPay"), QStringLiteral("$0.00"));

    // Tare only and gross only: the weight on the scale, no questions.
    scaleShows(window, "12500");
    QTest::keyClicks(combo(window, "cbTruckRego").lineEdit(), QStringLiteral("TRK9"));
    const QString tareOnly = press(window, "btTareOnly");
    EXPECT_EQ(lastTicket(), QStringList{"000002|TRK9|TARE ONLY|<null>|0|12500|0|12500|1|1||"});
    ASSERT_FALSE(tareOnly.isEmpty());
    EXPECT_TRUE(PdfLayoutText(tareOnly).contains(QStringLiteral("TARE MASS: 12500 Kg")));
    EXPECT_FALSE(PdfLayoutText(tareOnly).contains(QStringLiteral("GROSS MASS")));
    scaleShows(window, "41000");
    QTest::keyClicks(combo(window, "cbTruckRego").lineEdit(), QStringLiteral("TRK9"));
    const QString grossOnly = press(window, "btGrossOnly");
    EXPECT_EQ(lastTicket(), QStringList{"000003|TRK9|GROSS ONLY|<null>|0|41000|0|41000|1|1||"});
    ASSERT_FALSE(grossOnly.isEmpty());
    EXPECT_TRUE(PdfLayoutText(grossOnly).contains(QStringLiteral("GROSS MASS: 41000 Kg")));
    EXPECT_FALSE(PdfLayoutText(grossOnly).contains(QStringLiteral("TARE MASS")));

    // A driver code: stored as contents only and printed as a docket at once.
    scaleShows(window, "32000");
    const QStringList before = pdfFiles();
    const std::size_t questions = m_presenter->records().size();
    lookUp(window, QStringLiteral("D07"), QString());
    EXPECT_EQ(m_presenter->records().size(), questions);
    EXPECT_EQ(
        lastTicket(),
        QStringList{"000004|D07|CONTENTS ONLY|C|14200|32000|14200|17800|1|1|Di Doe|Clean Fill"});
    const QStringList after = pdfFiles();
    ASSERT_EQ(after.size(), before.size() + 1);
    const QString docket = PdfLayoutText(pdfPath(after.last()));
    EXPECT_TRUE(docket.contains(QStringLiteral("Ticket No: 000004")));
    EXPECT_TRUE(docket.contains(QStringLiteral("GROSS MASS: 32000 Kg")));
    EXPECT_TRUE(docket.contains(QStringLiteral("NETT MASS: 17800 Kg")));
    EXPECT_TRUE(docket.contains(QStringLiteral("Drivers Signature")));
    EXPECT_FALSE(docket.contains(QStringLiteral("DIRECT MEASUREMENT")));
    EXPECT_EQ(text(window, "cbTruckRego"), QString());
    EXPECT_EQ(text(window, "ebTicketNo"), QStringLiteral("000005"));
    EXPECT_EQ(saved, (QStringList{"000001@1", "000002@1", "000003@1", "000004@1"}));
}

TEST_F(TicketWeighing, APrintFailureStoresNothingAndTheTicketCanBeRetried)
{
    seed(QStringLiteral("Products"), {"NAME"}, {"Spare"}); // keeps the product list non-empty
    Settings.StockLevelControl = true;
    Settings.PricingMode.clear(); // weights and stock only: no price is asked for
    TfmTicket window(db());
    showAndActivate(window);
    scaleShows(window, "32000");
    m_presenter->queueAnswer(false);
    lookUp(window, QStringLiteral("ABC123"), QStringLiteral("New Ticket"));
    typeProduct(window, QStringLiteral("Clean Fill"));
    auto* in = qobject_cast<QRadioButton*>(&Control(window, QStringLiteral("rbIn")));
    EXPECT_TRUE(in->isVisible());
    // On the round button itself, as the operator clicks it.
    QTest::mouseClick(in, Qt::LeftButton, {}, QPoint(8, in->height() / 2));
    EXPECT_TRUE(in->isChecked());

    // The folder the printout should go to cannot be made.
    QFile blocker(m_pdfDir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("KELVAMORAN_PDF_DIR", (blocker.fileName() + QStringLiteral("/inside")).toUtf8());
    m_presenter->queueAnswer(false);
    press(window, "btPrintTicket");
    EXPECT_TRUE(tickets().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("Products"), {"NAME", "INSTOCK"}),
              (QStringList{"Clean Fill|1000", "Spare|<null>"}));
    EXPECT_TRUE(m_presenter->textsOf(QStringLiteral("message")).last().contains("could not"));
    for (const char* button : {"btPrintTicket", "btTareOnly", "btGrossOnly", "btCycleWeigh",
                               "btExit", "btReprintTicket", "btClear", "btCancelTicket"}) {
        EXPECT_TRUE(Control(window, QLatin1String(button)).isEnabled()) << button;
    }
    EXPECT_EQ(text(window, "cbTruckRego"), QStringLiteral("ABC123"));
    EXPECT_EQ(text(window, "ebTicketNo"), QStringLiteral("000001"));

    // The printer is back: the same ticket goes through.
    qputenv("KELVAMORAN_PDF_DIR", m_pdfDir.path().toUtf8());
    m_presenter->queueAnswer(false);
    EXPECT_FALSE(press(window, "btPrintTicket").isEmpty());
    EXPECT_EQ(
        lastTicket(),
        QStringList{"000001|ABC123|GROSS MASS|C|14200|32000|14200|17800|1|1|Sam Hill|Clean Fill"});
    EXPECT_EQ(ticketColumns({"DIRECTION"}), QStringList{"I"});
    EXPECT_EQ(stored(QStringLiteral("Products"), {"NAME", "INSTOCK"}),
              (QStringList{"Clean Fill|18800", "Spare|<null>"}));
}

} // namespace
