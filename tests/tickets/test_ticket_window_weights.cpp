// The weight each indicator model sends, through the real ticket window to
// the stored row and the printed ticket; and the weighings the window must
// refuse rather than store a wrong weight.
#include "config/settings.h"
#include "core/decimal.h"
#include "core/shared_state.h"
#include "scale/scale_models.h"
#include "scale_message_format.h"
#include "tickets/ticket_rules.h"
#include "tickets/ticket_window.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;
using namespace kvtest;

namespace {

class TicketWeights : public TicketWindowFixture
{
protected:
    void SetUp() override
    {
        TicketWindowFixture::SetUp();
        // Weights only: a price is not asked for.
        Settings.PricingMode.clear();
        const QStringList truckColumns{"REGO", "TARE", "CLIENTNAME", "ACCOUNT", "DRIVER"};
        for (const auto& [rego, tare] :
             {std::pair{"LIGHT1", "40"}, std::pair{"TONNE1", "0.04"}, std::pair{"HEAVY1", "12500"},
              std::pair{"D07", "1234567"}, std::pair{"D08", "+0014200"}}) {
            seed(QStringLiteral("Trucks"), truckColumns,
                 {QLatin1String(rego), QLatin1String(tare), "Acme Waste", "AC01", "Sam Hill"});
        }
    }

    void TearDown() override
    {
        stopScale();
        TicketWindowFixture::TearDown();
    }

    void stopScale()
    {
        if (m_scale) {
            SetProgramScaleInput(nullptr);
            m_scale.reset();
        }
        m_simulator.reset();
    }

    // The simulator of this model on a pty, sending weight, and the program's poll on it.
    void useScale(const QString& model, const QString& weight)
    {
        stopScale();
        m_simulator = std::make_unique<ScaleSimulator>(model, weight);
        const QString device = m_simulator->device();
        ASSERT_TRUE(device.startsWith(QStringLiteral("/dev/"))) << device.toStdString();
        m_settingsFile.mapPort(2, device);
        Settings.ScalePort1 = QStringLiteral("2");
        Settings.ScaleBaudRate1 = QStringLiteral("9600");
        Settings.ScaleMakeModel1 = model;
        m_scale = std::make_unique<ScaleInput>();
        SetProgramScaleInput(m_scale.get());
        m_scale->SetUpScale(1);
        ASSERT_TRUE(m_scale->tmScale().isActive());
    }

    // A window whose live weight follows the scale more often than once a second.
    std::unique_ptr<TfmTicket> openWindow()
    {
        auto window = std::make_unique<TfmTicket>(db());
        window->findChild<QTimer*>(QStringLiteral("Timer1"))->setInterval(100);
        showAndActivate(*window);
        return window;
    }

    // Sets the scale and waits until the gross box shows the weight as sent.
    void scaleShows(TfmTicket& window, const QString& weight)
    {
        m_simulator->setWeight(weight);
        EXPECT_TRUE(waitUntil([&] { return text(window, "ebGross") == weight; }))
            << "gross box shows " << text(window, "ebGross").toStdString() << ", not "
            << weight.toStdString();
    }

    // Looks the vehicle up for a new one-pass ticket: the presenter answers No
    // to "CYCLE WEIGH THIS VEHICLE?" (and later to "CONTENTS ONLY?").
    void lookUpOnePass(TfmTicket& window, const QString& rego)
    {
        lookUp(window, rego, QStringLiteral("New Ticket"));
    }

    // Presses a button and returns the text of the ticket it printed (empty when none).
    QString press(TfmTicket& window, const char* button)
    {
        const QStringList before = pdfFiles();
        QTest::mouseClick(qobject_cast<QPushButton*>(&Control(window, QLatin1String(button))),
                          Qt::LeftButton);
        return printedSince(before);
    }

    // The last stored ticket's columns.
    QStringList lastTicket(const QStringList& columns)
    {
        const QStringList rows = ticketColumns(columns);
        return rows.isEmpty() ? QStringList() : rows.last().split(QLatin1Char('|'));
    }

    static Decimal number(const QString& text)
    {
        const std::optional<Decimal> value = Decimal::parse(text);
        EXPECT_TRUE(value.has_value()) << text.toStdString();
        return value.value_or(Decimal());
    }
};

// One model and the weights it is weighed at, in the site's units.
struct ModelRun
{
    QString model;
    QString units;
    QStringList weights;
};

// Every catalogue model at 32000 kg, at 102340 kg where its weight field
// carries six digits, and at a light load; two models again in tonnes.
std::vector<ModelRun> modelRuns()
{
    std::vector<ModelRun> runs;
    for (const QString& model : ScaleModelList()) {
        const ScaleMessageFormat format(*FindScaleModel(model));
        ModelRun run{model, QStringLiteral("Kg"), {}};
        // A four-digit field weighs at its largest instead.
        for (const char* weight : {"32000", "102340", "9990", "85"}) {
            const bool fits = format.message(QLatin1String(weight), false).has_value();
            if (fits && !(QLatin1String(weight) == QLatin1String("9990") &&
                          run.weights.contains(QStringLiteral("32000")))) {
                run.weights << QLatin1String(weight);
            }
        }
        runs.push_back(run);
    }
    for (const char* model : {"AND 4322", "RINSTROM"}) {
        runs.push_back(
            {QLatin1String(model),
             QStringLiteral("Tonnes"),
             {QStringLiteral("32.00"), QStringLiteral("102.34"), QStringLiteral("0.08")}});
    }
    return runs;
}

TEST_F(TicketWeights, EveryModelThroughTheWholeTicketPath)
{
    const std::vector<ModelRun> runs = modelRuns();
    ASSERT_EQ(runs.size(), 35U);
    const std::unique_ptr<TfmTicket> window = openWindow();
    for (const ModelRun& run : runs) {
        const bool tonnes = run.units == QLatin1String("Tonnes");
        Settings.Units = run.units;
        WeightFormat = tonnes ? QStringLiteral("%0.2f") : QStringLiteral("%0.0f");
        const QString rego = tonnes ? QStringLiteral("TONNE1") : QStringLiteral("LIGHT1");
        const QString tare = tonnes ? QStringLiteral("0.04") : QStringLiteral("40");
        useScale(run.model, run.weights.first());
        ASSERT_FALSE(HasFatalFailure()) << run.model.toStdString();
        for (const QString& weight : run.weights) {
            SCOPED_TRACE((run.model + QLatin1Char(' ') + weight + QLatin1Char(' ') + run.units)
                             .toStdString());
            scaleShows(*window, weight);
            const QString gross = QStringLiteral("GROSS MASS: %1 %2").arg(weight, run.units);

            // Gross only, with the vehicle's tare in the tare box.
            lookUpOnePass(*window, rego);
            EXPECT_EQ(text(*window, "ebTare"), tare);
            const QString grossOnly = press(*window, "btGrossOnly");
            EXPECT_TRUE(grossOnly.contains(gross)) << grossOnly.toStdString();
            QStringList row = lastTicket({"TYPE", "SECONDWGT"});
            ASSERT_EQ(row.size(), 2);
            EXPECT_EQ(row[0], QStringLiteral("GROSS ONLY"));
            EXPECT_EQ(number(row[1]), number(weight)) << row[1].toStdString();

            // One pass against the stored tare.
            scaleShows(*window, weight);
            lookUpOnePass(*window, rego);
            const QString onePass = press(*window, "btPrintTicket");
            const QString net = (number(weight) - number(tare)).format(WeightFormat);
            EXPECT_TRUE(onePass.contains(gross)) << onePass.toStdString();
            EXPECT_TRUE(onePass.contains(QStringLiteral("NETT MASS: %1 %2").arg(net, run.units)))
                << onePass.toStdString();
            row = lastTicket({"TYPE", "SECONDWGT", "NET", "TARE"});
            ASSERT_EQ(row.size(), 4);
            EXPECT_EQ(row[0], QStringLiteral("GROSS MASS"));
            EXPECT_EQ(number(row[1]), number(weight)) << row[1].toStdString();
            EXPECT_EQ(row[2], net);
            EXPECT_EQ(row[3], tare);
        }
    }
    EXPECT_TRUE(m_presenter->textsOf(QStringLiteral("message")).isEmpty())
        << m_presenter->textsOf(QStringLiteral("message")).join(QLatin1Char('\n')).toStdString();
}

// What a weighing on each save path makes of a weight on the scale: stored
// and printed whole, or refused with nothing stored.
TEST_F(TicketWeights, OnlyTrueWeighingsAreStored)
{
    enum class Path
    {
        OnePass,
        GrossOnly,
        TareOnly,
        DriverCode,
    };
    const struct
    {
        const char* name;
        const char* weight; // on an AND FG, which sends nine characters
        const char* rego;
        Path path;
        const char* printed; // a line of the ticket, when stored
        const char* message; // what the operator is told, when refused
    } cases[] = {
        {"one pass", "32000", "HEAVY1", Path::OnePass, "NETT MASS: 19500 Kg", nullptr},
        {"one pass below the stored tare", "9000", "HEAVY1", Path::OnePass, nullptr,
         "The weight on the scale (9000) is below the stored tare (12500)."},
        {"gross only below the stored tare", "9000", "HEAVY1", Path::GrossOnly,
         "GROSS MASS: 9000 Kg", nullptr},
        {"gross only below zero", "-40", "HEAVY1", Path::GrossOnly, nullptr,
         "Gross -40 is below zero"},
        {"tare only below zero", "-40", "HEAVY1", Path::TareOnly, nullptr,
         "Gross -40 is below zero"},
        {"one pass below zero", "-40", "HEAVY1", Path::OnePass, nullptr, "No Weight on Scale"},
        {"driver code below zero", "-40", "D08", Path::DriverCode, nullptr, "No Weight on Scale"},
        {"driver code with a tare recorded from an indicator", "32000", "D08", Path::DriverCode,
         "TARE MASS: 14200 Kg", nullptr},
        {"net beyond its column", "1200000", "LIGHT1", Path::OnePass, nullptr,
         "Net \"1199960\" does not fit on the ticket, which holds 6 characters"},
        {"gross only beyond the net column", "12345678", "LIGHT1", Path::GrossOnly, nullptr,
         "Net \"12345638\" does not fit"},
        {"driver code with a tare beyond its column", "9999999", "D07", Path::DriverCode, nullptr,
         "Tare \"1234567\" does not fit"},
        {"a road train", "102340", "HEAVY1", Path::OnePass, "GROSS MASS: 102340 Kg", nullptr},
    };
    useScale(QStringLiteral("AND FG"), QStringLiteral("0"));
    ASSERT_FALSE(HasFatalFailure());
    const std::unique_ptr<TfmTicket> window = openWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scaleShows(*window, QLatin1String(c.weight));
        const qsizetype before = tickets().size();
        const qsizetype messages = m_presenter->textsOf(QStringLiteral("message")).size();
        QString printed;
        if (c.path == Path::DriverCode) {
            const QStringList files = pdfFiles();
            lookUp(*window, QLatin1String(c.rego), QString());
            if (pdfFiles().size() > files.size()) {
                printed = PdfLayoutText(pdfPath(pdfFiles().last()));
            }
        } else {
            lookUpOnePass(*window, QLatin1String(c.rego));
            printed = press(*window, c.path == Path::OnePass     ? "btPrintTicket"
                                     : c.path == Path::GrossOnly ? "btGrossOnly"
                                                                 : "btTareOnly");
        }
        const QStringList told = m_presenter->textsOf(QStringLiteral("message")).mid(messages);
        if (c.message) {
            EXPECT_EQ(tickets().size(), before);
            EXPECT_TRUE(printed.isEmpty());
            ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(told.first().contains(QLatin1String(c.message)))
                << told.first().toStdString();
            press(*window, "btClear");
        } else {
            EXPECT_EQ(tickets().size(), before + 1);
            EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(printed.contains(QLatin1String(c.printed))) << printed.toStdString();
        }
    }
}

// The box limit binds the operator's typing; what the program puts in is kept whole.
TEST_F(TicketWeights, TheOperatorTypesSixCharactersTheScaleSendsMore)
{
    useScale(QStringLiteral("AND 4322"), QStringLiteral("1234567"));
    ASSERT_FALSE(HasFatalFailure());
    const std::unique_ptr<TfmTicket> window = openWindow();
    EXPECT_TRUE(waitUntil([&] { return text(*window, "ebGross") == QLatin1String("1234567"); }))
        << text(*window, "ebGross").toStdString();
    EXPECT_TRUE(waitUntil([&] { return text(*window, "ebNet") == QLatin1String("1234567"); }));

    auto* manual = qobject_cast<QCheckBox*>(&Control(*window, QStringLiteral("ckManualWeighing")));
    QTest::mouseClick(manual, Qt::LeftButton, {}, QPoint(6, manual->height() / 2));
    ASSERT_TRUE(manual->isChecked());
    for (const char* name : {"ebGross", "ebTare"}) {
        QLineEdit& typed = box(*window, name);
        typed.selectAll();
        QTest::keyClicks(&typed, QStringLiteral("1234567"));
        EXPECT_EQ(typed.text(), QStringLiteral("123456")) << name;
    }
}

} // namespace
