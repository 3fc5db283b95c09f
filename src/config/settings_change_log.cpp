/*
 * Wraps another store: each write first reads the old value, then passes the write on, then
 * records at most one SettingChange per value name, matched by name alone whatever the key. Reads,
 * commits and every other call pass straight through.
 */
#include "settings_change_log.h"

#include "camera_address.h"

#include <algorithm>

namespace kv {

namespace {

bool isSecret(const QString& name)
{
    return name.contains(QLatin1String("password"), Qt::CaseInsensitive);
}

// An address may carry a password (a camera's): it is kept without it.
bool isAddress(const QString& name)
{
    return name.contains(QLatin1String("URL"), Qt::CaseInsensitive);
}

QString shown(const QString& name, const QString& text)
{
    return isAddress(name) ? WithoutAddressPassword(text) : text;
}

QString textOf(const QString& name, const std::optional<StoredValue>& value)
{
    return value ? shown(name, value->data.toString()) : QString();
}

} // namespace

void SettingsChangeLog::write(const QString& key, const QString& name, const StoredValue& value)
{
    const std::optional<StoredValue> old = m_store.read(key, name);
    m_store.write(key, name, value);
    // Equal means the same kind and the same data; a missing old value is never equal.
    const bool same = old && old->type == value.type && old->data == value.data;
    const auto found = std::find_if(m_changes.begin(), m_changes.end(),
                                    [&](const SettingChange& c) { return c.name == name; });
    // An unchanged value is skipped only while it is not yet logged. Once it is logged, each later
    // write updates its after text, even one that restores the old value.
    if (same && found == m_changes.end()) {
        return;
    }
    // Which password changed is kept, never its value.
    const QString after =
        isSecret(name) ? QStringLiteral("(changed)") : shown(name, value.data.toString());
    if (found != m_changes.end()) {
        found->after = after;
        return;
    }
    // A password's before text stays empty, just as its after text is only "(changed)".
    m_changes.push_back({name, isSecret(name) ? QString() : textOf(name, old), after});
}

} // namespace kv
