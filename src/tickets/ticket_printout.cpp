/*
 * Prints a weighbridge ticket either as a docket or as one or more full-page copies. PrintTicket
 * picks the layout, and TicketLayout turns the ticket and settings into a list of PrintSteps
 * before the printer is touched. printSteps then sends those steps to the output engine's global
 * state between OutputBegin and EndPrintDocument. BuildWeightLines, which the layout uses, derives
 * the gross, tare and net lines from the two recorded weights according to the weigh type.
 */
#include "ticket_printout.h"

#include "config/settings.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/rounding.h"
#include "core/text_helpers.h"
#include "reports/output_engine.h"
#include "ticket_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <vector>

namespace kv {

namespace {

// WeighType is compared against these texts exactly; any other value is treated as a full weighing
// with gross, tare and net.
const QString TareOnly = QStringLiteral("TARE ONLY");
const QString GrossOnly = QStringLiteral("GROSS ONLY");
const QString PricePerTonne = QStringLiteral("PricePerTonne");
const QString PricePerTicket = QStringLiteral("PricePerTicket");
// A memo prints on at most two lines of this length, and its label is padded to the same width.
constexpr int MemoLineLength = 44;

// An empty weight is a pass not made yet (an open ticket), so it counts as 0.
Decimal readWeight(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        return {};
    }
    const std::optional<Decimal> weight = Decimal::parse(text);
    if (!weight) {
        throw ConversionError(QStringLiteral("\"%1\" is not a valid weight.").arg(text));
    }
    return *weight;
}

// A ticket without a price (a tare-only weighing, say) prints a price of nothing.
Decimal readPrice(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        return {};
    }
    const std::optional<Decimal> price = Decimal::parse(text);
    if (!price) {
        throw ConversionError(QStringLiteral("\"%1\" is not a valid price.").arg(text));
    }
    return *price;
}

// Price, tax at a tenth of it, and the total with the tax.
struct PriceAmounts
{
    Decimal price;
    Decimal gst;
    Decimal total;
};

PriceAmounts amountsOf(Decimal price)
{
    // For example, a price of 50.00 gives GST 5.00 and a total of 55.00.
    return {price, price.scaled(1, 10), price.scaled(11, 10)};
}

// One thing the layout puts on paper, in order.
struct PrintStep
{
    enum class Kind
    {
        Line,
        PriceRow, // label left, amount right-aligned on the docket's price column
        Logo,
    };
    // text is the whole line for Line and the label for PriceRow; amount is used only by PriceRow.
    Kind kind = Kind::Line;
    QString text;
    QString amount;
};

// Builds every line before the job starts, so that a bad number stops the
// ticket before anything reaches the printer.
class TicketLayout
{
public:
    // The weight lines are built here, so an invalid weight throws ConversionError while the
    // layout is constructed, before any steps exist.
    TicketLayout(const TicketPrintout& ticket, const SettingsRecord& settings,
                 const QString& weightFormat, bool logoExists)
        : m_ticket(ticket), m_settings(settings),
          m_weights(BuildWeightLines(ticket, weightFormat, settings.Units)),
          m_logoExists(logoExists)
    {}

    // Docket layout: the non-empty footer messages come first, the price rows appear only in
    // PricePerTonne mode, and the weight lines have no indent. m_steps is moved out, so call
    // docket or pages only once per TicketLayout.
    std::vector<PrintStep> docket()
    {
        for (int n = 1; n <= 5; ++n) {
            if (!m_settings.FooterMessage[n].isEmpty()) {
                line(m_settings.FooterMessage[n]);
            }
        }
        line();
        line(QStringLiteral("Ticket No: ") + m_ticket.TICKETNO);
        line();
        line(dateTimeLine());
        line();
        line(QStringLiteral("Registration: ") + m_ticket.REGO);
        line();
        line(clientLine());
        line();
        line(QStringLiteral("Goods Measured: ") + m_ticket.GOODS);
        line();
        if (m_settings.PricingMode == PricePerTonne) {
            const PriceAmounts amounts =
                amountsOf(readPrice(PriceAmount(m_ticket.priceBox, m_settings.CurrencySymbol)));
            const QString cur = m_settings.CurrencySymbol;
            priceRow(QStringLiteral("PRICE:"), QStringLiteral(" ") + cur + QStringLiteral(" ") +
                                                   amounts.price.format(2, 5, true));
            priceRow(QStringLiteral("GST:"),
                     cur + QStringLiteral(" ") + amounts.gst.format(2, 5, true));
            priceRow(QStringLiteral("TOTAL:"),
                     cur + QStringLiteral(" ") + amounts.total.format(2, 5, true));
            line();
        }
        line();
        weightLines(0, 0, Spaces(3));
        line();
        line(QStringLiteral("Drivers Signature"));
        line();
        line(QStringLiteral("____________________"));
        line();
        line(QStringLiteral("Customer Signature"));
        line();
        line();
        line(QStringLiteral("____________________"));
        line();
        line();
        line(QStringLiteral(" "));
        return std::move(m_steps);
    }

    // copies comes from TicketType; a value of 0 or less gives an empty list. The logo step is
    // added only before the first copy.
    std::vector<PrintStep> pages(int copies)
    {
        for (int copy = 1; copy <= copies; ++copy) {
            if (copy == 1 && m_logoExists) {
                m_steps.push_back({PrintStep::Kind::Logo, {}, {}});
            }
            pageCopy();
        }
        return std::move(m_steps);
    }

private:
    void line(const QString& text = QString())
    {
        m_steps.push_back({PrintStep::Kind::Line, text, {}});
    }

    void priceRow(const QString& label, const QString& amount)
    {
        m_steps.push_back({PrintStep::Kind::PriceRow, label, amount});
    }

    QString dateTimeLine() const
    {
        return QStringLiteral("Date: ") + m_ticket.dateBox + QStringLiteral("  Time: ") +
               m_ticket.TIME;
    }

    QString clientLine() const
    {
        return QStringLiteral("Client/Account: ") + m_ticket.client + QStringLiteral("  ") +
               m_ticket.account;
    }

    // The weight lines a weighing has: a tare-only ticket has no gross, a
    // gross-only one no tare, and only a ticket with both has a net.
    void weightLines(int grossIndent, int tareIndent, const QString& netPrefix)
    {
        const QString& kind = m_ticket.WeighType;
        if (kind != TareOnly) {
            line(Spaces(grossIndent) + m_weights.gross);
        }
        if (kind != GrossOnly) {
            line(Spaces(tareIndent) + m_weights.tare);
        }
        if (kind != TareOnly && kind != GrossOnly) {
            line(netPrefix + m_weights.net);
        }
    }

    void pageCopy()
    {
        const QString cur = m_settings.CurrencySymbol;
        const auto money = [&cur](Decimal amount, int width, bool zeroPad) {
            return cur + QStringLiteral(" ") + amount.format(2, width, zeroPad);
        };
        // In PricePerTicket mode the price comes from the settings rather than the window, and it
        // is printed to the right of the first three lines.
        if (m_settings.PricingMode == PricePerTicket) {
            const PriceAmounts amounts = amountsOf(readPrice(m_settings.PricePerTicket));
            line(QStringLiteral("Ticket No: ") + m_ticket.TICKETNO + Spaces(33) +
                 QStringLiteral("PRICE: ") + money(amounts.price, 5, true));
            line(dateTimeLine() + Spaces(22) + QStringLiteral("GST: ") +
                 money(amounts.gst, 5, true));
            line(Spaces(50) + QStringLiteral("TOTAL: ") + money(amounts.total, 5, true));
        } else {
            line(QStringLiteral("Ticket No: ") + m_ticket.TICKETNO);
            line(dateTimeLine());
            line();
        }
        line();
        // Beside the logo the owner's lines move right, clear of the picture.
        const QString ownerIndent = m_logoExists ? Spaces(32) : QString();
        line(ownerIndent + QStringLiteral("REGISTERED PUBLIC WEIGHBRIDGE NO: ") +
             m_settings.WeighbridgeNo);
        // The owner lines are printed even when empty, so the block always takes the same number
        // of lines.
        for (const QString& owner :
             {m_settings.OwnerName, m_settings.OwnerInfo1, m_settings.OwnerInfo2, m_settings.ABN}) {
            line(ownerIndent + owner);
        }
        line();
        line();
        line(QStringLiteral("DIRECT MEASUREMENT"));
        line();
        if (!m_ticket.GOODS.isEmpty()) {
            line(Spaces(30) + QStringLiteral("Goods Measured: ") + m_ticket.GOODS);
        }
        // Only memos shown on the window are printed. For example, a 100-character memo prints
        // characters 0 to 43, then 44 to 87 on an indented second line; the rest is not printed.
        for (int n = 1; n <= 6; ++n) {
            if (!m_ticket.customShown[n]) {
                continue;
            }
            const QString& memo = m_ticket.customText[n];
            line(PadLeft(m_ticket.customLabel[n], QLatin1Char(' '), MemoLineLength) +
                 QStringLiteral(": ") + memo.left(MemoLineLength));
            if (memo.size() > MemoLineLength) {
                line(Spaces(36) + memo.mid(MemoLineLength, MemoLineLength));
            }
        }
        line(QStringLiteral("   Registered No or Nos. of Vehicle Measured: ") + m_ticket.REGO);
        line(Spaces(19) + QStringLiteral("Name of Driver of Vehicle: ") + m_ticket.TruckDriver);
        line(Spaces(30) + clientLine());
        line();
        // The page's price block is printed only in PricePerTonne mode, with the amounts in a
        // width of 6.
        if (m_settings.PricingMode == PricePerTonne) {
            const PriceAmounts amounts =
                amountsOf(readPrice(PriceAmount(m_ticket.priceBox, m_settings.CurrencySymbol)));
            line(Spaces(43) + QStringLiteral("PRICE:  ") + money(amounts.price, 6, false));
            line(Spaces(45) + QStringLiteral("GST:  ") + money(amounts.gst, 6, false));
            line(Spaces(37) + QStringLiteral("TOTAL PRICE:  ") + money(amounts.total, 6, false));
        }
        line();
        // 31 + 15 and 34 + 12 characters: every weight value starts in column 47.
        weightLines(31, 31, Spaces(34));
        line();
        line(statementLine());
        line();
        line();
        line();
        line(Spaces(32) + QString(31, QLatin1Char('_')));
        line(Spaces(35) + QStringLiteral("(Signature of Operator)"));
        // These blank lines separate one copy from the next; a value of 0 or less adds none.
        for (int n = 0; n < m_settings.LineFeedBetweenTickets; ++n) {
            line();
        }
    }

    // The weigh type is checked before ContentsOnly, so a gross-only or tare-only ticket never
    // prints CONTENTS ONLY.
    QString statementLine() const
    {
        if (m_ticket.WeighType == GrossOnly) {
            return Spaces(40) + GrossOnly;
        }
        if (m_ticket.WeighType == TareOnly) {
            return Spaces(41) + TareOnly;
        }
        if (m_ticket.ContentsOnly) {
            return Spaces(39) + QStringLiteral("CONTENTS ONLY");
        }
        return Spaces(40) + GrossOnly;
    }

    const TicketPrintout& m_ticket;
    const SettingsRecord& m_settings;
    TicketWeightLines m_weights;
    bool m_logoExists;
    std::vector<PrintStep> m_steps;
};

// Price rows go through the engine's global two-column arrays, with priceColumn passed unchanged
// as the second column's position.
void printSteps(const std::vector<PrintStep>& steps, const QImage& logo, int priceColumn)
{
    for (const PrintStep& step : steps) {
        switch (step.kind) {
        case PrintStep::Kind::Line:
            OutputLine(step.text);
            break;
        case PrintStep::Kind::PriceRow:
            ColumnTexts[0] = step.text;
            ColumnTexts[1] = step.amount;
            ColumnPositions[0] = 0;
            ColumnPositions[1] = priceColumn;
            OutputColumns(ColumnTexts, ColumnPositions, 2);
            break;
        case PrintStep::Kind::Logo: {
            // 20 points from the left edge and 50 from the top, in its own size.
            const int ppi = OutputPixelsPerInch();
            // Points are converted to device pixels. For example, at 600 ppi, 20 points is 166.67,
            // which rounds to 167, and 50 points is 416.67, which rounds to 417.
            OutputPicture(RoundHalfEven(20.0 * ppi / 72.0), RoundHalfEven(50.0 * ppi / 72.0), logo);
            break;
        }
        }
    }
}

} // namespace

TicketWeightLines BuildWeightLines(const TicketPrintout& ticket, const QString& weightFormat,
                                   const QString& units)
{
    // Empty weights read as zero; any other text that is not a number throws ConversionError.
    const Decimal first = readWeight(ticket.FIRSTWGT);
    const Decimal second = readWeight(ticket.SECONDWGT);
    Decimal tare;
    Decimal gross;
    if (ticket.WeighType == TareOnly) {
        // The weight on the scale is the second one, and it is the tare.
        tare = second;
        gross = first;
    } else if (ticket.WeighType == GrossOnly) {
        // The weight on the scale, whatever the tare box held.
        gross = second;
        tare = first;
    } else {
        // For a full weighing the order of the passes does not matter. For example, a first weight
        // of 12000 and a second of 4500 give tare 4500, gross 12000 and net 7500.
        tare = std::min(first, second);
        gross = std::max(first, second);
    }
    const QString unit = QStringLiteral(" ") + units;
    return {
        QStringLiteral("   GROSS MASS: ") + gross.format(weightFormat) + unit + Spaces(3),
        QStringLiteral("    TARE MASS: ") + tare.format(weightFormat) + unit + Spaces(3),
        QStringLiteral(" NETT MASS: ") + (first - second).abs().format(weightFormat) + unit,
    };
}

void PrintTicket(const TicketPrintout& ticket, const SettingsRecord& settings,
                 const QString& weightFormat, const QString& startDirectory)
{
    // An entered driver code forces a docket. A logo is looked for only on page tickets.
    const bool docket = settings.TicketType == 0 || ticket.DriverCodeEntered;
    const QString logoPath = QDir(startDirectory).filePath(QStringLiteral("logo.bmp"));
    const bool logoExists = !docket && QFileInfo(logoPath).isFile();

    TicketLayout layout(ticket, settings, weightFormat, logoExists);
    // The steps are built and the logo is loaded before any output state changes, so a bad weight,
    // a bad price or an unreadable logo throws before anything is sent to the printer.
    const std::vector<PrintStep> steps =
        docket ? layout.docket() : layout.pages(std::max(settings.TicketType, 0));
    QImage logo;
    if (logoExists && !logo.load(logoPath)) {
        throw Error(QStringLiteral("The logo file %1 could not be read.")
                        .arg(QDir::toNativeSeparators(logoPath)));
    }

    // These are output-engine globals, so each print sets all of them before OutputBegin.
    OutputToPrinter = true;
    OutputToScreen = false;
    OutputJobKind = QStringLiteral("Ticket");
    // A ticket with a driver code goes to the driver printer; every other ticket goes to the
    // current printer.
    PrinterIndex = PrinterIndexOf(ticket.DriverCodeEntered ? settings.DriverPrinterName
                                                           : settings.CurrentPrinterName);
    try {
        OutputBegin(QStringLiteral("P"));
        // The page header that the first line brings puts the style back to
        // normal, so tickets print in plain Courier.
        OutputStyledLine(QStringLiteral("Courier new"), settings.PrinterFontsize,
                         QStringLiteral("B"));
        // The price column is -9 times the horizontal scale, rounded half to even.
        printSteps(steps, logo, RoundHalfEven(-9 * settings.PrinterHorizontalScale));
        EndPrintDocument();
    } catch (...) {
        // Close the job so the next one starts clean; the first failure is the one to report.
        try {
            EndPrintDocument();
        } catch (...) {
        }
        // The original exception is rethrown even though the second EndPrintDocument may also have
        // failed.
        throw;
    }
}

} // namespace kv
