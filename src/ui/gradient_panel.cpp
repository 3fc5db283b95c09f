/*
 * Paints a left-to-right colour gradient as 255 solid vertical bands, then an optional caption.
 * Each band's colour and columns come from MulDiv interpolation in the static helpers, so the
 * layout can be worked out without painting. The colour setters repaint only on a real change; the
 * caption setter always repaints.
 */
#include "gradient_panel.h"

#include "core/rounding.h"

#include <QPainter>
#include <QPixmap>

namespace kv {

TgradientPanel::TgradientPanel(QWidget* parent)
    : QWidget(parent), m_beginColor(palette().color(QPalette::Dark))
{
    // Starts at the same 377 by 121 that sizeHint reports.
    resize(377, 121);
}

void TgradientPanel::setBeginColor(const QColor& color)
{
    if (color != m_beginColor) {
        m_beginColor = color;
        update();
    }
}

void TgradientPanel::setEndColor(const QColor& color)
{
    if (color != m_endColor) {
        m_endColor = color;
        update();
    }
}

void TgradientPanel::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

std::array<QColor, TgradientPanel::BandCount> TgradientPanel::bandColors(const QColor& begin,
                                                                         const QColor& end)
{
    std::array<QColor, BandCount> colors;
    for (int i = 0; i < BandCount; ++i) {
        // At i = 0 the band is the begin colour, and at i = 254 MulDiv(254, d, 254) adds the whole
        // difference d, so the last band is exactly the end colour.
        colors[i] = QColor(begin.red() + MulDiv(i, end.red() - begin.red(), BandCount - 1),
                           begin.green() + MulDiv(i, end.green() - begin.green(), BandCount - 1),
                           begin.blue() + MulDiv(i, end.blue() - begin.blue(), BandCount - 1));
    }
    return colors;
}

QRect TgradientPanel::bandRect(int band, int width, int height)
{
    // Width 510, band 3: left = 3·510/255 = 6 and right = 8, so the band covers columns 6 and 7.
    const int left = MulDiv(band, width, BandCount);
    const int right = MulDiv(band + 1, width, BandCount);
    return QRect(left, 0, right - left, height);
}

void TgradientPanel::paintEvent(QPaintEvent*)
{
    // The bands go to an off-screen pixmap first; its painter is closed at the end of the inner
    // block before the pixmap is copied onto the widget.
    QPixmap bitmap(size());
    {
        QPainter canvas(&bitmap);
        // toRgb ensures red, green and blue are read as RGB parts even when a colour was given in
        // another spec.
        const auto colors = bandColors(m_beginColor.toRgb(), m_endColor.toRgb());
        for (int i = 0; i < BandCount; ++i) {
            // On a panel narrower than the band count several bands share a column.
            canvas.fillRect(bandRect(i, width(), height()), colors[i]);
        }
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, bitmap);
    if (!m_caption.isEmpty()) {
        painter.setFont(font());
        // The caption is centred vertically at x = 4. For height 121, text height 16 and ascent
        // 13, the baseline is (121 − 16)/2 + 13 = 52 + 13 = 65.
        const int textHeight = painter.fontMetrics().height();
        painter.drawText(4, (height() - textHeight) / 2 + painter.fontMetrics().ascent(),
                         m_caption);
    }
}

} // namespace kv
