/*
 * Builds the typed reads, the typed writes and the failure message on the few virtual calls each
 * store supplies, and chooses where the settings file lives. Every typed write goes through
 * write() with its ValueType, and every typed read checks the stored kind before converting.
 */
#include "settings_store.h"

#include "json_settings_store.h"

#include <QDir>
#include <QStandardPaths>

namespace kv {

std::optional<QString> SettingsStore::readText(const QString& key, const QString& name) const
{
    const auto value = read(key, name);
    if (!value) {
        // Absence gives the empty text, so only a value of another kind yields nullopt here.
        return QString();
    }
    if (value->type != ValueType::Text) {
        return std::nullopt;
    }
    return value->data.toString();
}

std::optional<int> SettingsStore::readInteger(const QString& key, const QString& name) const
{
    // Integers and flags share one stored kind on the registry, so either reads.
    const auto value = read(key, name);
    if (!value || (value->type != ValueType::Integer && value->type != ValueType::Boolean)) {
        return std::nullopt;
    }
    bool ok = false;
    const qlonglong number = value->data.toLongLong(&ok);
    // A flag reads as 1 or 0; the toLongLong result is used only for Integer values.
    if (value->type == ValueType::Boolean) {
        return value->data.toBool() ? 1 : 0;
    }
    // A stored integer outside int's range, such as 3000000000, gives nothing rather than a
    // wrapped value.
    if (!ok || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

std::optional<bool> SettingsStore::readBoolean(const QString& key, const QString& name) const
{
    const auto value = read(key, name);
    if (!value) {
        return std::nullopt;
    }
    if (value->type == ValueType::Boolean) {
        return value->data.toBool();
    }
    // Any nonzero integer reads as true, so a stored 2 gives true.
    if (value->type == ValueType::Integer) {
        return value->data.toLongLong() != 0;
    }
    return std::nullopt;
}

std::optional<double> SettingsStore::readFloat(const QString& key, const QString& name) const
{
    const auto value = read(key, name);
    // An Integer value is not widened, so a stored 5 read as a float gives nothing.
    if (!value || value->type != ValueType::Float) {
        return std::nullopt;
    }
    bool ok = false;
    const double number = value->data.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

void SettingsStore::writeText(const QString& key, const QString& name, const QString& value)
{
    write(key, name, {ValueType::Text, value});
}

void SettingsStore::writeInteger(const QString& key, const QString& name, int value)
{
    write(key, name, {ValueType::Integer, value});
}

void SettingsStore::writeBoolean(const QString& key, const QString& name, bool value)
{
    write(key, name, {ValueType::Boolean, value});
}

void SettingsStore::writeFloat(const QString& key, const QString& name, double value)
{
    write(key, name, {ValueType::Float, value});
}

QString SettingsStore::writeFailureText() const
{
    QString text = QStringLiteral("Unable to write to system registry");
    // The place and the system's reason are added only when the last commit left a reason.
    if (!lastError().isEmpty()) {
        text += QStringLiteral("\n%1: %2").arg(QDir::toNativeSeparators(location()), lastError());
    }
    return text;
}

QString DefaultSettingsPath()
{
    // A non-empty KELVAMORAN_SETTINGS is used exactly as given.
    const QString configured = qEnvironmentVariable("KELVAMORAN_SETTINGS");
    if (!configured.isEmpty()) {
        return configured;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).absoluteFilePath(QStringLiteral("Kelvamoran/settings.json"));
}

std::unique_ptr<SettingsStore> OpenSettingsStore()
{
    // Every platform gets the JSON store at DefaultSettingsPath().
    return std::make_unique<JsonSettingsStore>(DefaultSettingsPath());
}

} // namespace kv
