#pragma once

#include "sql_query.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

namespace kv {

// Where and as whom to connect.
struct ConnectionParameters
{
    QString host;
    int port = 5432;
    QString databaseName;
    QString userName;
    QString password;
    QString sslMode = QStringLiteral("prefer"); // libpq's sslmode
};

// Where and as whom db connects, with the options every connection of the
// program uses.
void SetConnectionParameters(QSqlDatabase& db, const ConnectionParameters& parameters);

// The program's single PostgreSQL connection (PgConnection1) with the scratch
// query for statements without rows (sqlUtility) and one shared query per
// table. The main window owns it and hands it to the windows it opens.
class Database final
{
public:
    explicit Database(QString connectionName = QStringLiteral("PgConnection1"));
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Closes any open connection and opens one with these parameters; a
    // refusal is thrown as DbError with the server's text.
    void open(const ConnectionParameters& parameters);
    // Closes every shared query and the connection.
    void close();
    bool isOpen() const;
    const ConnectionParameters& parameters() const { return m_parameters; }
    const QString& connectionName() const { return m_connectionName; }
    QSqlDatabase PgConnection1() const;

    SqlQuery& sqlUtility() { return *m_sqlUtility; }
    SqlQuery& tbTickets() { return *m_tbTickets; }
    SqlQuery& tbProducts() { return *m_tbProducts; }
    SqlQuery& tbTrucks() { return *m_tbTrucks; }
    SqlQuery& tbClients() { return *m_tbClients; }
    SqlQuery& tbHotKeys() { return *m_tbHotKeys; }
    SqlQuery& tbitemTransactions() { return *m_tbitemTransactions; }
    SqlQuery& tbItems() { return *m_tbItems; }

    // Runs one statement without rows on sqlUtility.
    void execute(const QString& statement, const QVariantList& values = {});
    // Runs work inside one transaction: committed when it returns, rolled back when it throws.
    void inTransaction(const std::function<void()>& work);

    // Sees the text of every statement any query of this connection sends.
    void setStatementObserver(std::function<void(const QString&)> observer);

private:
    std::unique_ptr<SqlQuery> makeQuery(const QString& name);
    void forEachQuery(const std::function<void(SqlQuery&)>& action);

    QString m_connectionName;
    ConnectionParameters m_parameters;
    std::unique_ptr<SqlQuery> m_sqlUtility;
    std::unique_ptr<SqlQuery> m_tbTickets;
    std::unique_ptr<SqlQuery> m_tbProducts;
    std::unique_ptr<SqlQuery> m_tbTrucks;
    std::unique_ptr<SqlQuery> m_tbClients;
    std::unique_ptr<SqlQuery> m_tbHotKeys;
    std::unique_ptr<SqlQuery> m_tbitemTransactions;
    std::unique_ptr<SqlQuery> m_tbItems;
};

} // namespace kv
