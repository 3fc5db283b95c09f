#pragma once

// Shared by the register window tests: a test database, a scripted presenter,
// the window-test kit, and a way to read back what the table holds.

#include "support/db_fixture.h"
#include "support/scripted_platform.h"
#include "support/window_input.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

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

} // namespace kvtest
