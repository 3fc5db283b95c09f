#pragma once

// The scale simulator on a pseudo-terminal reached through a stable link
// name, so its line can be unplugged and plugged in again as a USB adapter
// is; a clock the test moves by hand; and the poll driven tick by tick.

#include "scale/com_port_error.h"
#include "scale/scale_input.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <unistd.h>

namespace kvtest {

class UnpluggableScale
{
public:
    UnpluggableScale(const QString& model, const QString& weight)
    {
        m_process.setProgram(QDir(qEnvironmentVariable("KELVAMORAN_BUILD_DIR"))
                                 .filePath(QStringLiteral("kelvamoran-scale-sim")));
        m_process.setArguments({QStringLiteral("--model"), model, QStringLiteral("--weight"),
                                weight, QStringLiteral("--link"), link(),
                                QStringLiteral("--seconds"), QStringLiteral("120")});
        m_process.start();
    }
    ~UnpluggableScale()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    UnpluggableScale(const UnpluggableScale&) = delete;
    UnpluggableScale& operator=(const UnpluggableScale&) = delete;

    QString link() const { return m_dir.filePath(QStringLiteral("scale")); }

    // The device path it printed, once the link points at it.
    QString started()
    {
        if (!m_process.waitForStarted(5000)) {
            return {};
        }
        while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
        }
        const QString device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        return QFileInfo(link()).symLinkTarget() == device ? device : QString();
    }

    void command(const QByteArray& line) { m_process.write(line + '\n'); }
    QString replies()
    {
        m_replies += QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_replies;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_replies;
};

// Time for the poll that moves only when the test says so.
class ManualClock
{
public:
    kv::ScaleInput::MonotonicClock source()
    {
        return [this] { return m_now; };
    }
    void advance(qint64 milliseconds) { m_now += milliseconds; }

private:
    qint64 m_now = 1'000'000;
};

// Ticks the poll by hand (its timer kept still) until done() holds or the
// real time is up; failures it raises to the operator are counted.
inline bool pollUntil(kv::ScaleInput& input, const std::function<bool()>& done, int& raised,
                      int milliseconds = 5000)
{
    input.tmScale().stop();
    return waitUntil(
        [&] {
            try {
                input.Tick();
            } catch (const kv::EComPort&) {
                ++raised;
            }
            return done();
        },
        milliseconds, 20);
}

} // namespace kvtest
