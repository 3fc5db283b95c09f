#pragma once

// Shared by the register window tests: a test database, a scripted presenter,
// and ways to fill a window's boxes and read back what the table holds.

#include "support/db_fixture.h"
#include "support/scripted_platform.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class QWidget;

namespace kvtest {

class RegisterFixture : public DbFixture
{
protected:
    // Adds one row to table with these columns.
    void seed(const QString& table, const QStringList& columns, const QVariantList& values);
    // Every row of table as the columns' texts joined by "|" (NULL reads "<null>"),
    // in the order the rows were added, read on a connection of its own.
    QStringList stored(const QString& table, const QStringList& columns);

    ScriptedPlatform* const m_presenter = &TestPlatform();
};

// The window's control with this object name; fails the test when it is missing.
QWidget& Control(QWidget& window, const QString& name);
// Sets or reads the text of an edit box or editable combo box by object name,
// as the program would see it (no typing, so no change handler runs).
void SetBoxText(QWidget& window, const QString& name, const QString& text);
QString BoxText(QWidget& window, const QString& name);
// The list items of a combo box.
QStringList ComboItems(QWidget& window, const QString& name);
// Presses the push button with this object name.
void Click(QWidget& window, const QString& name);

} // namespace kvtest
