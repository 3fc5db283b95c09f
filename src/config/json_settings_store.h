#pragma once

#include "settings_store.h"

#include <QJsonObject>

namespace kv {

// The store as one JSON file:
// { "<key>": { "<value name>": { "type": "text"|"integer"|"boolean"|"float", "value": ... } } }
// Written atomically and readable by its owner only. A file that is not valid
// JSON is moved aside (never overwritten) and the store starts empty.
class JsonSettingsStore final : public SettingsStore
{
public:
    explicit JsonSettingsStore(QString path);

    bool keyExists(const QString& key) const override;
    void createKey(const QString& key) override;
    std::optional<StoredValue> read(const QString& key, const QString& name) const override;
    void write(const QString& key, const QString& name, const StoredValue& value) override;
    bool commit() override;
    bool isWritable() const override;
    QString location() const override { return m_path; }
    QString damagedCopy() const override { return m_damagedCopy; }
    QString lastError() const override { return m_lastError; }

private:
    void load();

    QString m_path;
    QJsonObject m_root;
    QString m_damagedCopy;
    QString m_lastError;
    bool m_dirty = false;
};

} // namespace kv
