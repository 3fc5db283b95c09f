#pragma once

#include "background_connection.h"

#include <QThread>
#include <QVariantList>
#include <atomic>
#include <optional>

namespace kv {

// Runs one "SELECT count(*) ..." on a connection of its own, so that a window
// shows its first rows while the server counts all of them. Destroying it
// cancels a count still running.
class BackgroundCount final : public QThread
{
public:
    BackgroundCount(ConnectionParameters parameters, QString statement, QVariantList values);
    ~BackgroundCount() override;
    BackgroundCount(const BackgroundCount&) = delete;
    BackgroundCount& operator=(const BackgroundCount&) = delete;

    // Once the thread has finished: the count, or none and why.
    const std::optional<qint64>& rows() const { return m_rows; }
    const QString& failure() const { return m_failure; }

protected:
    void run() override;

private:
    const ConnectionParameters m_parameters;
    const QString m_statement;
    const QVariantList m_values;
    StatementCanceller m_canceller;
    std::atomic<bool> m_stop{false};
    std::optional<qint64> m_rows;
    QString m_failure;
};

} // namespace kv
