/*
 * Builds the field list for comparing an event's row before and after from two JSON texts. Both
 * texts are parsed to objects and their keys are merged in a std::map, so the result is sorted by
 * field name and each name appears once. shown turns each value into the text the grid displays.
 */
#include "audit_row_comparison.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <map>

namespace kv {

namespace {

QJsonObject object(const QString& json)
{
    // Text that is empty, is not valid JSON, or holds an array gives an empty object, so that side
    // adds no fields.
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

QString shown(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // A number is formatted by wrapping it in a one-element array and stripping the brackets,
        // so the text matches JSON's own number form: the compact text [3] gives 3.
        return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

} // namespace

std::vector<AuditFieldComparison> CompareAuditRows(const QString& beforeJson,
                                                   const QString& afterJson)
{
    const QJsonObject before = object(beforeJson);
    const QJsonObject after = object(afterJson);
    // Fields are marked only when both sides are objects with fields, so for a row added or
    // removed every field stays unmarked.
    const bool bothRows = !before.isEmpty() && !after.isEmpty();
    std::map<QString, AuditFieldComparison> fields;
    for (auto it = before.begin(); it != before.end(); ++it) {
        fields[it.key()].before = shown(it.value());
    }
    for (auto it = after.begin(); it != after.end(); ++it) {
        fields[it.key()].after = shown(it.value());
    }
    std::vector<AuditFieldComparison> compared;
    compared.reserve(fields.size());
    // The map is not used after this loop, so each comparison is moved out of it.
    for (auto& [name, comparison] : fields) {
        comparison.field = name;
        // The JSON values are compared, not the shown text. The string "1" and the number 1 both
        // show as 1 but count as changed. A field missing on one side reads as Undefined, which
        // differs from any value present on the other.
        comparison.changed = bothRows && before.value(name) != after.value(name);
        compared.push_back(std::move(comparison));
    }
    return compared;
}

} // namespace kv
