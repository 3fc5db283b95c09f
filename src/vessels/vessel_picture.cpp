#include "vessel_picture.h"

#include "vessel_level.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kv {

QImage VesselPicture()
{
    QImage image(162, 389, QImage::Format_RGB32);
    image.fill(QColor(236, 240, 244));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // Legs and cross bracing under the cone.
    painter.setPen(QPen(QColor(90, 96, 104), 5, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(30, 330, 24, 384);
    painter.drawLine(132, 330, 138, 384);
    painter.setPen(QPen(QColor(120, 126, 134), 2));
    painter.drawLine(28, 350, 134, 372);
    painter.drawLine(134, 350, 28, 372);

    // Body: cylinder with a domed roof and a cone down to the outlet.
    QPainterPath body;
    body.moveTo(18, 60);
    body.quadTo(81, 8, 144, 60);
    body.lineTo(144, 318);
    body.lineTo(96, 366);
    body.lineTo(66, 366);
    body.lineTo(18, 318);
    body.closeSubpath();
    QLinearGradient steel(18, 0, 144, 0);
    steel.setColorAt(0.0, QColor(150, 158, 168));
    steel.setColorAt(0.35, QColor(228, 232, 236));
    steel.setColorAt(1.0, QColor(128, 136, 146));
    painter.setBrush(steel);
    painter.setPen(QPen(QColor(70, 76, 84), 2));
    painter.drawPath(body);

    // Seams of the steel rings.
    painter.setPen(QPen(QColor(120, 128, 138), 1));
    for (int y = 100; y < 318; y += 44) {
        painter.drawLine(19, y, 143, y);
    }
    // Outlet gate and roof hatch.
    painter.setBrush(QColor(80, 86, 94));
    painter.drawRect(72, 366, 18, 10);
    painter.drawRect(74, 24, 14, 8);

    // Sight tube with its frame and a mark every 10 %.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect tube = VesselLevel::tubeRect();
    painter.setPen(QPen(QColor(40, 44, 50), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(tube.adjusted(-2, -2, 1, 1));
    painter.setPen(QPen(QColor(40, 44, 50), 1));
    for (int percent = 0; percent <= 100; percent += 10) {
        const int y = VesselLevel::TubeBottom - static_cast<int>(percent * 2.66);
        painter.drawLine(tube.right() + 3, y, tube.right() + (percent % 50 == 0 ? 12 : 7), y);
    }
    painter.fillRect(tube, VesselLevel::emptyColor());
    return image;
}

} // namespace kv
