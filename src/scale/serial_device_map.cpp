/*
 * Maps a COM port value to its name and to the device opened for it. A non-blank
 * "SerialDeviceCOMn" setting overrides the platform default.
 */
#include "serial_device_map.h"

#include "config/settings.h"
#include "config/settings_store.h"

namespace kv {

QString PortTypeName(TPortType port)
{
    // The enumeration counts from 0, so its first value gives "COM1".
    return QStringLiteral("COM%1").arg(static_cast<int>(port) + 1);
}

QString SerialDeviceName(TPortType port)
{
    const QString name = PortTypeName(port);
    const std::unique_ptr<SettingsStore> store = OpenSettingsStore();
    const std::optional<QString> configured =
        store->readText(SettingsKey, QStringLiteral("SerialDevice") + name);
    // A value of spaces only counts as unset.
    if (configured && !configured->trimmed().isEmpty()) {
        return configured->trimmed();
    }
#ifdef Q_OS_WIN
    return name;
#else
    return QStringLiteral("/dev/ttyS%1").arg(static_cast<int>(port));
#endif
}

} // namespace kv
