/*
 * Reads, from a site's own server, the tables it offers under a publication, and provides two
 * string helpers for connection strings and literals. ReadPublishedTables opens one libpq
 * connection held by Connection. It then runs catalog queries through query() and turns their rows
 * into TableShape values. Every PGresult is held by Result, so the connection and results are
 * freed on any throw. Column types are checked by plainTypeName before they are kept.
 * ConninfoForDisplay and QuoteLiteral touch no server.
 */
#include "site_connection.h"

#include "core/errors.h"

#include <QRegularExpression>
#include <libpq-fe.h>
#include <memory>

namespace kv {

namespace {

struct ConnectionCloser
{
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct ResultClearer
{
    void operator()(PGresult* result) const { PQclear(result); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;
using Result = std::unique_ptr<PGresult, ResultClearer>;

// Runs statement with values bound as $1, $2 in text form and returns its rows; any status other
// than rows returned throws Error with the server's message. The pointers point into values, which
// stay alive for the whole call.
Result query(PGconn* connection, const char* statement, const QList<QByteArray>& values)
{
    std::vector<const char*> pointers;
    for (const QByteArray& value : values) {
        pointers.push_back(value.constData());
    }
    Result result(PQexecParams(connection, statement, static_cast<int>(pointers.size()), nullptr,
                               pointers.data(), nullptr, nullptr, 0));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        throw Error(QStringLiteral("The site's server refused to list its tables: %1")
                        .arg(QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed()));
    }
    return result;
}

// A NULL field reads as an empty string, since libpq gives an empty string for it.
QString text(PGresult* result, int row, int column)
{
    return QString::fromUtf8(PQgetvalue(result, row, column));
}

// A type name as servers print them ("character varying(40)", "numeric(10,0)",
// "integer"); anything else from a remote server is refused, not run.
bool plainTypeName(const QString& type)
{
    // "integer", "character varying(40)", "numeric(10,0)", "timestamp without time zone" and
    // "text[]" match. A schema-qualified or quoted name holds a dot or a quote and is refused.
    static const QRegularExpression plain(
        QStringLiteral("^[a-z][a-z ]*(\\([0-9]+(,[0-9]+)?\\))?( with(out)? time zone)?(\\[\\])?$"));
    return plain.match(type).hasMatch();
}

} // namespace

QString ConninfoForDisplay(const QString& conninfo)
{
    char* error = nullptr;
    // Keywords the string does not set come back with a null val and are skipped below. The
    // password is left out whatever its value, so "host=site1 user=hq password=x" shows host and
    // user only.
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (options == nullptr) {
        PQfreemem(error); // it may quote the string, password and all
        throw Error(QStringLiteral("The site's connection string cannot be read."));
    }
    QStringList shown;
    for (PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        if (option->val == nullptr || qstrcmp(option->keyword, "password") == 0) {
            continue;
        }
        shown.append(QStringLiteral("%1=%2").arg(QString::fromUtf8(option->keyword),
                                                 QString::fromUtf8(option->val)));
    }
    PQconninfoFree(options);
    return shown.join(QLatin1Char(' '));
}

QString QuoteLiteral(const QString& text)
{
    // A NUL would cut the text short once it reaches libpq as a C string, so it is refused.
    // Example: O'Brien becomes 'O''Brien'.
    if (text.contains(QChar(u'\0'))) {
        throw Error(QStringLiteral("A text with a NUL character cannot go to the server."));
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

std::vector<TableShape> ReadPublishedTables(const QString& conninfo, const QString& publication)
{
    Connection connection(PQconnectdb(conninfo.toUtf8().constData()));
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        throw Error(QStringLiteral("The site's server cannot be reached: %1")
                        .arg(QString::fromUtf8(PQerrorMessage(connection.get())).trimmed()));
    }
    const Result tables =
        query(connection.get(),
              "SELECT schemaname, tablename FROM pg_catalog.pg_publication_tables "
              "WHERE pubname = $1 ORDER BY 1, 2",
              {publication.toUtf8()});
    std::vector<TableShape> shapes;
    for (int row = 0; row < PQntuples(tables.get()); ++row) {
        TableShape shape;
        shape.schema = text(tables.get(), row, 0);
        shape.name = text(tables.get(), row, 1);
        // The schema and name are double-quoted with each inner quote doubled, so schema a"b gives
        // "a""b". The ::regclass casts below then find exactly this table, whatever its case or
        // characters.
        const QByteArray qualified =
            (QStringLiteral("\"%1\".\"%2\"")
                 .arg(QString(shape.schema).replace(QLatin1Char('"'), QStringLiteral("\"\"")),
                      QString(shape.name).replace(QLatin1Char('"'), QStringLiteral("\"\""))))
                .toUtf8();
        const Result columns =
            query(connection.get(),
                  "SELECT attname, pg_catalog.format_type(atttypid, atttypmod) "
                  "FROM pg_catalog.pg_attribute WHERE attrelid = $1::regclass AND attnum > 0 "
                  "AND NOT attisdropped ORDER BY attnum",
                  {qualified});
        for (int c = 0; c < PQntuples(columns.get()); ++c) {
            ColumnShape column{text(columns.get(), c, 0), text(columns.get(), c, 1)};
            if (!plainTypeName(column.type)) {
                throw Error(QStringLiteral("The site's column %1.%2 has a type the head office "
                                           "does not take: %3")
                                .arg(shape.name, column.name, column.type));
            }
            shape.columns.push_back(column);
        }
        // The key columns come in their order within the primary key, not in table order; a table
        // without a primary key gets an empty key.
        const Result key = query(connection.get(),
                                 "SELECT a.attname FROM pg_catalog.pg_index i "
                                 "JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid "
                                 "AND a.attnum = ANY (i.indkey) "
                                 "WHERE i.indrelid = $1::regclass AND i.indisprimary "
                                 "ORDER BY array_position(i.indkey::int2[], a.attnum)",
                                 {qualified});
        for (int k = 0; k < PQntuples(key.get()); ++k) {
            shape.key.append(text(key.get(), k, 0));
        }
        shapes.push_back(std::move(shape));
    }
    // This also covers a publication that does not exist, since the catalog query then returns no
    // rows.
    if (shapes.empty()) {
        throw Error(QStringLiteral("The site offers no tables: run kelvamoran --site-publish "
                                   "at the site first."));
    }
    return shapes;
}

} // namespace kv
