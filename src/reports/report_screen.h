#pragma once

#include <QColor>
#include <QString>

namespace kv {

// What a screen job writes to: the on-screen report window.
class ReportScreen
{
public:
    virtual ~ReportScreen() = default;

    // Places one text; alignment "R" makes it end at x + 2, anything else starts it at x + 2.
    virtual void DisplayInfo(int x, int y, const QColor& colour, const QString& text,
                             const QString& alignment) = 0;
    // Pixels per inch of the window's text, the P of the screen line advance.
    virtual int fontPixelsPerInch() const = 0;
    // Shows the report and returns once the operator has closed it.
    virtual void showModal() = 0;
};

} // namespace kv
