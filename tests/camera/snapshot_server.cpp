#include "snapshot_server.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace kvtest {

QByteArray SampleJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QPainter painter(&image);
    painter.fillRect(width / 4, height / 3, width / 2, height / 3, QColor(230, 200, 30));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

} // namespace kvtest
