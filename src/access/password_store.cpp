#include "password_store.h"

#include "config/settings.h"
#include "config/settings_store.h"
#include "password_hash.h"

namespace kv {

namespace {

QString valueName(const QString& kind)
{
    return kind + QStringLiteral("Password");
}

} // namespace

std::optional<QString> StoredPassword(const QString& kind)
{
    const std::unique_ptr<SettingsStore> store = OpenSettingsStore();
    if (!store->read(SettingsKey, valueName(kind))) {
        return std::nullopt;
    }
    return store->readText(SettingsKey, valueName(kind));
}

bool StorePassword(const QString& kind, const QString& password, QString* failure)
{
    const QString stored = HashPassword(password);
    const std::unique_ptr<SettingsStore> store = OpenSettingsStore();
    store->createKey(SettingsKey);
    store->writeText(SettingsKey, valueName(kind), stored);
    if (store->commit()) {
        return true;
    }
    if (failure != nullptr) {
        *failure = store->writeFailureText();
    }
    return false;
}

} // namespace kv
