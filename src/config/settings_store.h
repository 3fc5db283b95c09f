#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace kv {

// The four kinds of value the store keeps apart, so a value of the wrong kind is
// detectable. Unknown marks a stored value that fits none of them.
enum class ValueType
{
    Text,
    Integer,
    Boolean,
    Float,
    Unknown
};

struct StoredValue
{
    ValueType type = ValueType::Text;
    QVariant data;
};

// A per-machine store of keys holding named, typed values. Key and value
// names compare without regard to case; a value keeps the spelling of the
// writer that created it. Writes are staged until commit().
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    virtual bool keyExists(const QString& key) const = 0;
    virtual void createKey(const QString& key) = 0;
    virtual std::optional<StoredValue> read(const QString& key, const QString& name) const = 0;
    virtual void write(const QString& key, const QString& name, const StoredValue& value) = 0;
    // Persists staged writes; false when the store cannot be written.
    virtual bool commit() = 0;
    // Whether a write would reach the medium.
    virtual bool isWritable() const = 0;
    // Where the store lives, for messages.
    virtual QString location() const = 0;
    // A damaged store moved aside when it was opened, else empty.
    virtual QString damagedCopy() const { return {}; }
    // Why the last commit() failed, in the system's words; empty after a success.
    virtual QString lastError() const { return {}; }
    // "Unable to write to system registry" with the place and the reason, for the operator.
    QString writeFailureText() const;

    // Typed reads. A missing text reads as the empty text; a value of another
    // type, or a missing number or flag, gives nothing (the caller's default).
    std::optional<QString> readText(const QString& key, const QString& name) const;
    std::optional<int> readInteger(const QString& key, const QString& name) const;
    std::optional<bool> readBoolean(const QString& key, const QString& name) const;
    std::optional<double> readFloat(const QString& key, const QString& name) const;

    void writeText(const QString& key, const QString& name, const QString& value);
    void writeInteger(const QString& key, const QString& name, int value);
    void writeBoolean(const QString& key, const QString& name, bool value);
    void writeFloat(const QString& key, const QString& name, double value);
};

// The file the JSON store uses: $KELVAMORAN_SETTINGS, else the per-user config folder.
QString DefaultSettingsPath();

// Opens the platform's store.
std::unique_ptr<SettingsStore> OpenSettingsStore();

} // namespace kv
