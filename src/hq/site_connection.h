#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

// A site's connection string as it may be shown or logged: every keyword but
// the password. Throws kv::Error (never quoting the string) when it cannot be read.
QString ConninfoForDisplay(const QString& conninfo);

// text as an SQL string literal, for the statements that take no bound values
// (CREATE SUBSCRIPTION ... CONNECTION). Throws kv::Error for a text holding a NUL.
QString QuoteLiteral(const QString& text);

struct ColumnShape
{
    QString name;
    QString type; // as the site's server spells it
};

struct TableShape
{
    QString schema;
    QString name;
    std::vector<ColumnShape> columns;
    QStringList key; // primary key columns
};

// The tables the site offers under its publication, with their columns as the
// site has them; read only. Throws kv::Error with the server's reason.
std::vector<TableShape> ReadPublishedTables(const QString& conninfo, const QString& publication);

} // namespace kv
