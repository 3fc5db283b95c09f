#pragma once

#include "print_font.h"

#include <QString>

class QImage;

namespace kv {

enum class PageOrientation
{
    Portrait,
    Landscape
};

// The pages of one printer job, addressed in printer pixels from the top-left
// corner of the printable area. Failures of the printing service are thrown
// as kv::Error.
class PageCanvas
{
public:
    virtual ~PageCanvas() = default;

    // Called before beginDocument; the page size follows it.
    virtual void setOrientation(PageOrientation orientation) = 0;
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;
    // Pixels per inch of the printer's text, the P of the line advance.
    virtual int pixelsPerInch() const = 0;

    virtual void beginDocument() = 0;
    virtual void setFont(const PrintFont& font) = 0;
    virtual int textWidth(const QString& text) const = 0;
    // (x, y) is the top-left corner of the text.
    virtual void drawText(int x, int y, const QString& text) = 0;
    virtual void drawImage(int x, int y, const QImage& image) = 0;
    virtual void newPage() = 0;
    // Sends the document to the printer (or its file).
    virtual void endDocument() = 0;
};

} // namespace kv
