#include "screenshots.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace kvtest {

QString saveScreenshot(QWidget& widget, const QString& name)
{
    QString folder = qEnvironmentVariable("KELVAMORAN_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots"));
    }
    QDir().mkpath(folder);
    const QString path = QDir(folder).absoluteFilePath(name + QStringLiteral(".png"));
    widget.grab().save(path);
    return path;
}

} // namespace kvtest
