#pragma once

#include "database.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QString>

namespace kv {

// A connection of a worker thread's own, with the program's parameters; made,
// used and closed on that thread. The connection's name must be unique.
class BackgroundConnection final
{
public:
    BackgroundConnection(const ConnectionParameters& parameters, QString name);
    ~BackgroundConnection();
    BackgroundConnection(const BackgroundConnection&) = delete;
    BackgroundConnection& operator=(const BackgroundConnection&) = delete;

    bool isOpen() const { return m_database.isOpen(); }
    // Why it did not open.
    QString errorText() const;
    QSqlDatabase& database() { return m_database; }

private:
    const QString m_name;
    QSqlDatabase m_database;
};

// Cancels, from any thread, the statement a background connection is running.
class StatementCanceller final
{
public:
    StatementCanceller() = default;
    ~StatementCanceller();
    StatementCanceller(const StatementCanceller&) = delete;
    StatementCanceller& operator=(const StatementCanceller&) = delete;

    // From the connection's own thread, while it is open.
    void attach(QSqlDatabase& database);
    void detach();
    void cancel();

private:
    QMutex m_lock;
    void* m_cancel = nullptr; // libpq's PGcancel
};

} // namespace kv
