/*
 * Paints a report's labels on a widget in one font, each label in its own colour at the top-left
 * of its rectangle.
 */
#include "report_canvas.h"

#include "report_labels.h"

#include <QPaintEvent>
#include <QPainter>

namespace kv {

ReportCanvas::ReportCanvas(const ReportLabels& labels, const QFont& font, QWidget* parent)
    : QWidget(parent), m_labels(labels), m_font(font)
{
    setObjectName(QStringLiteral("reportCanvas"));
}

void ReportCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setFont(m_font);
    const int ascent = painter.fontMetrics().ascent();
    const QRect exposed = event->rect();
    // Only labels meeting the exposed rectangle are drawn. The ascent is added because drawText
    // takes a baseline, which puts each label's top at its rectangle's top.
    for (const ReportLabel& label : m_labels.all()) {
        if (label.rect.intersects(exposed)) {
            painter.setPen(label.colour);
            painter.drawText(label.rect.left(), label.rect.top() + ascent, label.text);
        }
    }
}

} // namespace kv
