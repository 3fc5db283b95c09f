#pragma once

#include "settings_store.h"

#include <vector>

namespace kv {

// One value a save changed; a password's value is never kept.
struct SettingChange
{
    QString name;
    QString before;
    QString after;
};

// A store that passes everything to another and notes each value a write
// changes, so a save can tell which settings it changed.
class SettingsChangeLog final : public SettingsStore
{
public:
    explicit SettingsChangeLog(SettingsStore& store) : m_store(store) {}

    bool keyExists(const QString& key) const override { return m_store.keyExists(key); }
    void createKey(const QString& key) override { m_store.createKey(key); }
    std::optional<StoredValue> read(const QString& key, const QString& name) const override
    {
        return m_store.read(key, name);
    }
    void write(const QString& key, const QString& name, const StoredValue& value) override;
    bool commit() override { return m_store.commit(); }
    bool isWritable() const override { return m_store.isWritable(); }
    QString location() const override { return m_store.location(); }
    QString damagedCopy() const override { return m_store.damagedCopy(); }
    QString lastError() const override { return m_store.lastError(); }

    // In the order written; a value written twice counts once, with its first
    // old and its last new value.
    const std::vector<SettingChange>& changes() const { return m_changes; }

private:
    SettingsStore& m_store;
    std::vector<SettingChange> m_changes;
};

} // namespace kv
