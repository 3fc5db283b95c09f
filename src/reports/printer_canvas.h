#pragma once

#include "page_canvas.h"
#include "print_destination.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <memory>
#include <optional>

class QPrinter;

namespace kv {

// Paper and resolution of jobs written as PDF files.
struct PdfPageSetup
{
    QPageLayout layout;
    int resolution = 600;
};

// A4 (Letter where the locale measures in inches), quarter-inch margins like
// a laser printer's unprintable edge, 600 dpi.
PdfPageSetup DefaultPdfPageSetup();

// A printer job on an installed printer or in a PDF file, drawn with QPainter.
class PrinterCanvas final : public PageCanvas
{
public:
    // pdfPage: the paper when the destination is a PDF file.
    PrinterCanvas(PrintDestination destination, PdfPageSetup pdfPage);
    ~PrinterCanvas() override;
    PrinterCanvas(const PrinterCanvas&) = delete;
    PrinterCanvas& operator=(const PrinterCanvas&) = delete;

    const PrintDestination& destination() const { return m_destination; }

    void setOrientation(PageOrientation orientation) override;
    int pageWidth() const override;
    int pageHeight() const override;
    int pixelsPerInch() const override;
    void beginDocument() override;
    void setFont(const PrintFont& font) override;
    int textWidth(const QString& text) const override;
    void drawText(int x, int y, const QString& text) override;
    void drawImage(int x, int y, const QImage& image) override;
    void newPage() override;
    void endDocument() override;

private:
    QString targetName() const;

    PrintDestination m_destination;
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    QFont m_font;
    std::optional<QFontMetrics> m_metrics;
};

} // namespace kv
