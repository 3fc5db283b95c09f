#include "command_reader.h"

#include <QByteArray>
#include <QMetaObject>

#ifdef Q_OS_WIN
#include <iostream>
#include <string>
#else
#include <cerrno>
#include <poll.h>
#include <unistd.h>
#endif

namespace kv {

CommandReader::CommandReader(QObject* parent) : QObject(parent)
{
    m_thread = std::thread([this] { run(); });
}

CommandReader::~CommandReader()
{
    m_stop = true;
#ifdef Q_OS_WIN
    // A console read cannot be woken; the thread ends with the process.
    m_thread.detach();
#else
    m_thread.join();
#endif
}

void CommandReader::run()
{
    // Lines are posted to this object: Qt drops what is still queued for it
    // once it is gone, and the thread itself is joined before that.
    const auto post = [this](const QString& line) {
        QMetaObject::invokeMethod(
            this, [this, line] { emit commandLine(line); }, Qt::QueuedConnection);
    };
#ifdef Q_OS_WIN
    std::string line;
    while (!m_stop && std::getline(std::cin, line)) {
        post(QString::fromLocal8Bit(line.c_str()));
    }
#else
    QByteArray pending;
    while (!m_stop) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, 100); // wakes to see the stop
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            if (ready < 0) {
                break;
            }
            continue;
        }
        char chunk[512];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            break; // end of input
        }
        pending.append(chunk, static_cast<qsizetype>(n));
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            post(QString::fromLocal8Bit(pending.left(end)));
            pending.remove(0, end + 1);
        }
    }
    if (!pending.isEmpty()) {
        post(QString::fromLocal8Bit(pending));
    }
#endif
    QMetaObject::invokeMethod(
        this, [this] { emit inputEnded(); }, Qt::QueuedConnection);
}

} // namespace kv
