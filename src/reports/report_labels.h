#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <vector>

namespace kv {

// One text of the on-screen report, in window pixels.
struct ReportLabel
{
    QRect rect; // left, top, the width of its text, the height of a line
    QColor colour;
    QString text;
};

// The texts of an on-screen report and where they go. There is no limit on
// their number: the window paints them itself instead of making a control of each.
class ReportLabels
{
public:
    // Places a text whose width is textWidth: alignment "R" ends it at x + 2,
    // anything else starts it at x + 2. Returns the window width needed, which is
    // windowWidth unless the text passes it.
    int add(int x, int y, const QColor& colour, const QString& text, const QString& alignment,
            int textWidth, int lineHeight, int windowWidth);

    int count() const { return static_cast<int>(m_labels.size()); }
    // number counts from 1.
    const ReportLabel& label(int number) const { return m_labels.at(number - 1); }
    const std::vector<ReportLabel>& all() const { return m_labels; }
    // The bottom-right corner of the area the texts cover.
    QSize extent() const { return m_extent; }

private:
    std::vector<ReportLabel> m_labels;
    QSize m_extent;
};

} // namespace kv
