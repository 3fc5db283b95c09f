/*
 * Derives a title from an executable path: "KELVAMORAN.EXE" gives "Kelvamoran", and a name that
 * starts with a full stop gives empty text.
 */
#include "shared_state.h"

#include <QFileInfo>

namespace kv {

QString ApplicationTitleFor(const QString& executablePath)
{
    const QString name = QFileInfo(executablePath).fileName().section(QLatin1Char('.'), 0, 0);
    if (name.isEmpty()) {
        return name;
    }
    return name.left(1) + name.mid(1).toLower();
}

} // namespace kv
