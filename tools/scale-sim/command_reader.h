#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <thread>

namespace kv {

// Reads command lines from standard input on a thread of its own, so the line
// keeps sending while nothing is typed, and hands each to commandLine on the
// thread that made the reader. The thread is stopped and joined before the
// reader (and whatever it feeds) goes away.
class CommandReader final : public QObject
{
    Q_OBJECT
public:
    explicit CommandReader(QObject* parent = nullptr);
    ~CommandReader() override;
    CommandReader(const CommandReader&) = delete;
    CommandReader& operator=(const CommandReader&) = delete;

signals:
    void commandLine(const QString& line);
    void inputEnded();

private:
    void run();

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace kv
