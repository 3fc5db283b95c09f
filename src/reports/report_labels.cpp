#include "report_labels.h"

#include <algorithm>

namespace kv {

int ReportLabels::add(int x, int y, const QColor& colour, const QString& text,
                      const QString& alignment, int textWidth, int lineHeight, int windowWidth)
{
    const int left = alignment == QLatin1String("R") ? x - textWidth + 2 : x + 2;
    m_labels.push_back({QRect(left, y, textWidth, lineHeight), colour, text});
    m_extent = m_extent.expandedTo(QSize(left + textWidth, y + lineHeight));
    // Measured from x whatever the alignment; the margin keeps the text off the edge.
    return x + textWidth > windowWidth ? x + textWidth + 10 : windowWidth;
}

} // namespace kv
