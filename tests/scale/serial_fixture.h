#pragma once

#include "reports/platform.h"
#include "scale/serial_types.h"
#include "support/settings_file.h"
#include "support/wait_until.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace kvtest {

// A pseudo-terminal in raw mode: the test holds the master side, the
// program's port opens the slave through its device path.
class PtyLine
{
public:
    PtyLine()
    {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (::openpty(&m_master, &m_slave, name, &raw, nullptr) == 0) {
            ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
            m_path = QString::fromLocal8Bit(name);
        }
    }
    ~PtyLine()
    {
        closeMaster();
        if (m_slave >= 0) {
            ::close(m_slave);
        }
    }
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    const QString& path() const { return m_path; }

    void send(const QByteArray& bytes) const
    {
        [[maybe_unused]] const ssize_t n =
            ::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size()));
    }

    // What the port has written so far.
    QByteArray receive() const
    {
        QByteArray all;
        char chunk[512];
        for (;;) {
            const ssize_t n = ::read(m_master, chunk, sizeof chunk);
            if (n <= 0) {
                return all;
            }
            all.append(chunk, n);
        }
    }

    // The line hangs up, as when a USB adapter is unplugged.
    void hangUp()
    {
        closeMaster();
        if (m_slave >= 0) {
            ::close(m_slave);
            m_slave = -1;
        }
    }

private:
    void closeMaster()
    {
        if (m_master >= 0) {
            ::close(m_master);
            m_master = -1;
        }
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

// Records the operator messages instead of showing them, installed over the
// test's platform for its lifetime.
class MessageRecorder final : public kv::ForwardingPlatform
{
public:
    explicit MessageRecorder(QStringList& messages)
        : ForwardingPlatform(kv::CurrentPlatform()), m_messages(messages)
    {}
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void showMessage(const QString& message) override { m_messages << message; }
    bool askQuestion(const QString& message, const QString&) override
    {
        m_messages << message;
        return false;
    }
    bool confirm(const QString& message) override
    {
        m_messages << message;
        return false;
    }
    void showError(const QString& message) override { m_messages << message; }

private:
    QStringList& m_messages;
    kv::InstalledPlatform m_installed{*this};
};

} // namespace kvtest
