/*
 * Keeps all settings in one JSON object in memory. The constructor loads it; read and write look
 * up keys and value names without regard to case; write and createKey mark the object dirty; and
 * commit replaces the file atomically only when something changed. A file that cannot be parsed is
 * renamed aside, or, if it cannot be moved, left untouched. While it stays in place, commit and
 * isWritable both refuse to write.
 */
#include "json_settings_store.h"

#include "core/atomic_file.h"
#include "core/timing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryFile>

namespace kv {

namespace {

// Unknown has no name; write returns before storing it, so no entry is written with an empty type.
QString typeName(ValueType type)
{
    switch (type) {
    case ValueType::Text:
        return QStringLiteral("text");
    case ValueType::Integer:
        return QStringLiteral("integer");
    case ValueType::Boolean:
        return QStringLiteral("boolean");
    case ValueType::Float:
        return QStringLiteral("float");
    case ValueType::Unknown:
        break;
    }
    return {};
}

std::optional<ValueType> typeFromName(const QString& name)
{
    // Type names are matched exactly, so "Text" in the file reads as an unknown type even though
    // keys and value names ignore case.
    for (ValueType type :
         {ValueType::Text, ValueType::Integer, ValueType::Boolean, ValueType::Float}) {
        if (name == typeName(type)) {
            return type;
        }
    }
    return std::nullopt;
}

// The member of object whose name matches without regard to case.
QString findName(const QJsonObject& object, const QString& name)
{
    // When two members differ only in case, the one that comes first in the object's key order is
    // taken.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            return it.key();
        }
    }
    return {};
}

} // namespace

JsonSettingsStore::JsonSettingsStore(QString path) : m_path(std::move(path))
{
    load();
}

void JsonSettingsStore::load()
{
    QFile file(m_path);
    // A missing or unopenable file leaves the store empty with no damaged copy, so a later commit
    // creates the file.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return;
    }
    // It holds the database password: a file others may read is closed to them.
    constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner |
                                                   QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                                   QFileDevice::WriteUser;
    // Any group or other permission bit is cleared, keeping only the owner's read and write.
    if ((file.permissions() & ~OwnerOnly).toInt() != 0) {
        file.setPermissions(file.permissions() & OwnerOnly);
    }
    const QByteArray content = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    // Valid JSON that is not an object, such as an array, counts as damaged too.
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        m_root = document.object();
        return;
    }
    // Keep the damaged file for whoever wants to mend it; start from nothing.
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_path + QStringLiteral(".damaged-") + stamp;
    // A name already in use gets -1, -2 and so on, so an earlier damaged copy from the same second
    // is not replaced.
    for (int n = 1; QFileInfo::exists(aside); ++n) {
        aside =
            m_path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    }
    if (QFile::rename(m_path, aside)) {
        m_damagedCopy = aside;
    } else {
        // Cannot move it: leave it where it is and never write over it in this run.
        m_damagedCopy = m_path;
    }
}

bool JsonSettingsStore::keyExists(const QString& key) const
{
    return !findName(m_root, key).isEmpty();
}

void JsonSettingsStore::createKey(const QString& key)
{
    // Creating a key marks the store dirty, so commit writes the file even when no value changed.
    if (!keyExists(key)) {
        m_root.insert(key, QJsonObject());
        m_dirty = true;
    }
}

std::optional<StoredValue> JsonSettingsStore::read(const QString& key, const QString& name) const
{
    const QString keyName = findName(m_root, key);
    if (keyName.isEmpty()) {
        return std::nullopt;
    }
    const QJsonObject values = m_root.value(keyName).toObject();
    const QString valueName = findName(values, name);
    if (valueName.isEmpty()) {
        return std::nullopt;
    }
    const QJsonObject entry = values.value(valueName).toObject();
    const auto type = typeFromName(entry.value(QStringLiteral("type")).toString());
    const QJsonValue value = entry.value(QStringLiteral("value"));
    // A present entry with an unknown type or a mismatching value yields Unknown rather than
    // nullopt, so callers can tell an unreadable setting from a missing one.
    if (!type) {
        return StoredValue{ValueType::Unknown, QVariant()};
    }
    // A value whose JSON does not fit its declared type is unreadable, like a wrong type.
    switch (*type) {
    case ValueType::Text:
        if (!value.isString()) {
            return StoredValue{ValueType::Unknown, QVariant()};
        }
        return StoredValue{*type, value.toString()};
    case ValueType::Integer:
        // Only whole numbers are accepted: 3 and 3.0 read as 3, while 3.5 is unreadable.
        if (!value.isDouble() || value.toDouble() != static_cast<double>(value.toInteger())) {
            return StoredValue{ValueType::Unknown, QVariant()};
        }
        return StoredValue{*type, value.toInteger()};
    case ValueType::Boolean:
        if (value.isBool()) {
            return StoredValue{*type, value.toBool()};
        }
        if (value.isDouble()) {
            // A number also stands for a boolean: 0 reads false and any other number reads true.
            return StoredValue{*type, value.toDouble() != 0};
        }
        return StoredValue{ValueType::Unknown, QVariant()};
    case ValueType::Float:
        if (!value.isDouble()) {
            return StoredValue{ValueType::Unknown, QVariant()};
        }
        return StoredValue{*type, value.toDouble()};
    case ValueType::Unknown:
        break;
    }
    return std::nullopt;
}

void JsonSettingsStore::write(const QString& key, const QString& name, const StoredValue& value)
{
    QString keyName = findName(m_root, key);
    if (keyName.isEmpty()) {
        // The existing spelling of a key or value name is reused, so writing "sqlport" updates a
        // stored "SQLport" instead of adding a second member.
        keyName = key;
    }
    QJsonObject values = m_root.value(keyName).toObject();
    QString valueName = findName(values, name);
    if (valueName.isEmpty()) {
        valueName = name;
    }
    // The entry is rebuilt whole, so any other members it held are dropped.
    QJsonObject entry;
    entry.insert(QStringLiteral("type"), typeName(value.type));
    switch (value.type) {
    case ValueType::Text:
        entry.insert(QStringLiteral("value"), value.data.toString());
        break;
    case ValueType::Integer:
        entry.insert(QStringLiteral("value"), value.data.toLongLong());
        break;
    case ValueType::Boolean:
        entry.insert(QStringLiteral("value"), value.data.toBool());
        break;
    case ValueType::Float:
        entry.insert(QStringLiteral("value"), value.data.toDouble());
        break;
    case ValueType::Unknown:
        // An Unknown value is not written and leaves the dirty flag as it was.
        return;
    }
    values.insert(valueName, entry);
    // QJsonObject values are copies, so the changed object must be put back into the root.
    m_root.insert(keyName, values);
    m_dirty = true;
}

bool JsonSettingsStore::commit()
{
    // A clean store reports success without touching the disk or clearing an earlier error.
    if (!m_dirty) {
        return true;
    }
    m_lastError.clear();
    if (m_damagedCopy == m_path) {
        m_lastError = QStringLiteral("the damaged file is kept as it is");
        return false;
    }
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        m_lastError = QStringLiteral("the folder %1 cannot be created")
                          .arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    // The old file stays until the new one is wholly on the disk.
    AtomicFile file(m_path);
    if (!file.open() || !file.write(QJsonDocument(m_root).toJson(QJsonDocument::Indented)) ||
        !file.commit()) {
        m_lastError = file.errorString();
        return false;
    }
    // On failure the flag stays set, so the next commit tries again.
    m_dirty = false;
    return true;
}

bool JsonSettingsStore::isWritable() const
{
    if (m_damagedCopy == m_path) {
        return false;
    }
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        return false;
    }
    // An atomic write needs a new file beside the old one, so probe the folder itself.
    QTemporaryFile probe(
        QDir(info.absolutePath()).absoluteFilePath(QStringLiteral(".probe-XXXXXX")));
    // The temporary file is removed when the probe goes out of scope.
    return probe.open();
}

} // namespace kv
