#pragma once

#include "config/json_settings_store.h"
#include "config/settings.h"

#include <QTemporaryDir>
#include <optional>
#include <utility>
#include <vector>

namespace kvtest {

// Points the program's settings store at a fresh file for the lifetime of the
// object and starts from the default settings record; restores both after.
// Header-only: a test that includes it links kv_config.
class SettingsFile
{
public:
    SettingsFile() : m_previous(qgetenv("KELVAMORAN_SETTINGS")), m_previousSettings(kv::Settings)
    {
        qputenv("KELVAMORAN_SETTINGS", path().toLocal8Bit());
        kv::Settings = kv::SettingsRecord{};
    }
    ~SettingsFile()
    {
        if (m_previous.isEmpty()) {
            qunsetenv("KELVAMORAN_SETTINGS");
        } else {
            qputenv("KELVAMORAN_SETTINGS", m_previous);
        }
        kv::Settings = m_previousSettings;
    }
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    QString path() const { return m_dir.filePath(QStringLiteral("settings.json")); }

    // Writes text values under a key, the way an earlier run would have left them.
    void store(const QString& key, const std::vector<std::pair<QString, QString>>& values) const
    {
        kv::JsonSettingsStore store(path());
        store.createKey(key);
        for (const auto& [name, value] : values) {
            store.writeText(key, name, value);
        }
        store.commit();
    }
    // Points COMn at a device, as an installer's "SerialDeviceCOMn" setting does.
    void mapPort(int comNumber, const QString& device) const
    {
        store(kv::SettingsKey, {{QStringLiteral("SerialDeviceCOM%1").arg(comNumber), device}});
    }
    std::optional<QString> read(const QString& key, const QString& name) const
    {
        const kv::JsonSettingsStore store(path());
        if (!store.read(key, name)) {
            return std::nullopt;
        }
        return store.readText(key, name);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    kv::SettingsRecord m_previousSettings;
};

} // namespace kvtest
