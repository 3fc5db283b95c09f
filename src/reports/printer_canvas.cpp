/*
 * Carries out one printer job on a QPrinter, either an installed printer or a PDF file whose paper
 * and resolution come from a PdfPageSetup. Calls follow the PageCanvas order: setOrientation, then
 * beginDocument, which creates the PDF folder and starts the QPainter, then setFont, drawText,
 * drawImage and newPage, and endDocument last. The font is kept in m_font and measured by
 * m_metrics against the printer, so widths and ascents are in printer pixels. Failures are thrown
 * as Error naming the printer or the file.
 */
#include "printer_canvas.h"

#include "core/errors.h"
#include "ui/presenter.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>

namespace kv {

PdfPageSetup DefaultPdfPageSetup()
{
    // Only the US imperial system counts as inches; every other locale gets A4.
    const bool inches = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    const QPageSize paper(inches ? QPageSize::Letter : QPageSize::A4);
    return {QPageLayout(paper, QPageLayout::Portrait, QMarginsF(0.25, 0.25, 0.25, 0.25),
                        QPageLayout::Inch),
            600};
}

PrinterCanvas::PrinterCanvas(PrintDestination destination, PdfPageSetup pdfPage)
    : m_destination(std::move(destination))
{
    if (m_destination.isPdf()) {
        const PdfPageSetup& setup = pdfPage;
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setResolution(setup.resolution);
        m_printer->setPageLayout(setup.layout);
        m_printer->setOutputFileName(m_destination.pdfPath);
    } else {
        // An installed printer keeps its own paper and resolution; pdfPage is not used for it.
        m_printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(m_destination.printerName),
                                               QPrinter::HighResolution);
    }
    m_printer->setDocName(m_destination.documentName);
}

PrinterCanvas::~PrinterCanvas()
{
    // A job abandoned by an error still releases the printer.
    if (m_painter.isActive()) {
        m_painter.end();
    }
}

QString PrinterCanvas::targetName() const
{
    // Messages name the PDF file with native separators, or else the printer.
    return m_destination.isPdf() ? QDir::toNativeSeparators(m_destination.pdfPath)
                                 : m_destination.printerName;
}

void PrinterCanvas::setOrientation(PageOrientation orientation)
{
    m_printer->setPageOrientation(
        orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int PrinterCanvas::pageWidth() const
{
    return m_printer->width();
}

int PrinterCanvas::pageHeight() const
{
    return m_printer->height();
}

int PrinterCanvas::pixelsPerInch() const
{
    // The vertical logical resolution serves as the P of the line advance.
    return m_printer->logicalDpiY();
}

void PrinterCanvas::beginDocument()
{
    if (m_destination.isPdf()) {
        const QString folder = QFileInfo(m_destination.pdfPath).absolutePath();
        // mkpath also succeeds when the folder already exists, so only a folder that cannot be
        // made throws.
        if (!QDir().mkpath(folder)) {
            throw Error(QStringLiteral("The folder %1 could not be created for the printout.")
                            .arg(QDir::toNativeSeparators(folder)));
        }
    }
    if (!m_painter.begin(m_printer.get())) {
        throw Error(QStringLiteral("Printing to %1 could not start.").arg(targetName()));
    }
    m_painter.setPen(Qt::black);
    // setFont reaches the painter only while it is active, so a font chosen before beginDocument
    // is applied here.
    m_painter.setFont(m_font);
}

void PrinterCanvas::setFont(const PrintFont& font)
{
    m_font = QFont(font.face);
    m_font.setPointSize(font.size);
    m_font.setBold(font.bold);
    m_font.setItalic(font.italic);
    m_font.setUnderline(font.underline);
    // Until the first setFont there are no metrics, so textWidth returns 0 and drawText adds no
    // ascent.
    m_metrics.emplace(m_font, m_printer.get());
    if (m_painter.isActive()) {
        m_painter.setFont(m_font);
    }
}

int PrinterCanvas::textWidth(const QString& text) const
{
    return m_metrics ? m_metrics->horizontalAdvance(text) : 0;
}

void PrinterCanvas::drawText(int x, int y, const QString& text)
{
    // QPainter places text by its baseline; the layouts give its top.
    m_painter.drawText(x, y + (m_metrics ? m_metrics->ascent() : 0), text);
}

void PrinterCanvas::drawImage(int x, int y, const QImage& image)
{
    m_painter.drawImage(x, y, image);
}

void PrinterCanvas::newPage()
{
    if (!m_printer->newPage()) {
        throw Error(QStringLiteral("Printing to %1 could not start a new page.").arg(targetName()));
    }
}

void PrinterCanvas::endDocument()
{
    // end() always runs first; a printer left in the Error state still counts as a failure even
    // when end() succeeded.
    if (!m_painter.end() || m_printer->printerState() == QPrinter::Error) {
        throw Error(QStringLiteral("Printing to %1 failed.").arg(targetName()));
    }
    // Only a PDF written because no printer was available is reported to the operator.
    if (m_destination.noPrinter) {
        ShowMessageBox(QStringLiteral("No printer is available.\nThe printout was saved as\n%1")
                           .arg(QDir::toNativeSeparators(m_destination.pdfPath)));
    }
}

} // namespace kv
