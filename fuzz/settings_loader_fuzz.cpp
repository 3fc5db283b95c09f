// A settings file through the JSON store and the loader, as at program start.
#include "config/json_settings_store.h"
#include "config/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Memory-backed when the machine has it: every input is written and synced.
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/kv-fuzz-settings-XXXXXX")
                                    : QDir::tempPath() +
                                          QStringLiteral("/kv-fuzz-settings-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    {
        kv::JsonSettingsStore store(path);
        const kv::LoadSettingsResult result = kv::LoadSettings(store);
        // Loading what was just written back must work too.
        if (!result.writeFailed) {
            kv::JsonSettingsStore again(path);
            if (!again.damagedCopy().isEmpty()) {
                std::abort(); // the store wrote a file it cannot read back
            }
            kv::LoadSettings(again);
        }
    }
    // Damaged files are moved aside; start every input from an empty folder.
    QDir dir(folder.path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        dir.remove(name);
    }
    return 0;
}
