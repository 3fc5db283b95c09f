#include "register_fixture.h"

#include "db/database.h"
#include "db/quote_identifier.h"
#include "db/sql_query.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <gtest/gtest.h>

namespace kvtest {

void RegisterFixture::seed(const QString& table, const QStringList& columns,
                           const QVariantList& values)
{
    QStringList names;
    QStringList marks;
    for (const QString& column : columns) {
        names.append(kv::QuoteIdentifier(column));
        marks.append(QStringLiteral("?"));
    }
    db().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(kv::QuoteIdentifier(table), names.join(QLatin1Char(',')),
                          marks.join(QLatin1Char(','))),
                 values);
}

QStringList RegisterFixture::stored(const QString& table, const QStringList& columns)
{
    auto other = openSecondConnection();
    QStringList names;
    for (const QString& column : columns) {
        names.append(kv::QuoteIdentifier(column));
    }
    kv::SqlQuery query(other->connectionName(), QStringLiteral("check"));
    query.setSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY serial")
                     .arg(names.join(QLatin1Char(',')), kv::QuoteIdentifier(table)));
    query.open();
    QStringList rows;
    for (int row = 0; row < query.recordCount(); ++row) {
        QStringList fields;
        for (int field = 0; field < query.fieldCount(); ++field) {
            const QVariant value = query.valueAt(row, field);
            fields.append(value.isNull() ? QStringLiteral("<null>") : value.toString());
        }
        rows.append(fields.join(QLatin1Char('|')));
    }
    return rows;
}

QWidget& Control(QWidget& window, const QString& name)
{
    auto* control = window.findChild<QWidget*>(name);
    if (!control) {
        ADD_FAILURE() << "no control " << name.toStdString();
        return window;
    }
    return *control;
}

void SetBoxText(QWidget& window, const QString& name, const QString& text)
{
    QWidget& control = Control(window, name);
    const QSignalBlocker silent(control);
    if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        combo->setEditText(text);
    } else if (auto* box = qobject_cast<QLineEdit*>(&control)) {
        box->setText(text);
    } else {
        ADD_FAILURE() << name.toStdString() << " is not a box";
    }
}

QString BoxText(QWidget& window, const QString& name)
{
    QWidget& control = Control(window, name);
    if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        return combo->currentText();
    }
    if (auto* box = qobject_cast<QLineEdit*>(&control)) {
        return box->text();
    }
    ADD_FAILURE() << name.toStdString() << " is not a box";
    return {};
}

QStringList ComboItems(QWidget& window, const QString& name)
{
    QStringList items;
    if (auto* combo = qobject_cast<QComboBox*>(&Control(window, name))) {
        for (int i = 0; i < combo->count(); ++i) {
            items.append(combo->itemText(i));
        }
    }
    return items;
}

void Click(QWidget& window, const QString& name)
{
    auto* button = qobject_cast<QPushButton*>(&Control(window, name));
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
}

} // namespace kvtest
