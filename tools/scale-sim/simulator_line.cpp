/*
 * Presents one end of a line to the simulator: either the non-blocking master of a
 * pseudo-terminal, read through a QSocketNotifier, or a QSerialPort. Both paths emit received for
 * incoming bytes and accept writes. For a pseudo-terminal, the slave stays open and an optional
 * symbolic link names the current slave. unplug closes both ends and removes the link; plug opens
 * a new pair and repoints the link. Instances come only from OpenPty or OpenDevice. On Windows,
 * only the serial path works.
 */
#include "simulator_line.h"

#include "scale/scale_models.h"

#include <QFile>
#include <QSerialPort>
#include <QSocketNotifier>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace kv {

SimulatorLine::~SimulatorLine()
{
    // Removes the link and closes both pseudo-terminal ends.
    unplug();
}

std::unique_ptr<SimulatorLine> SimulatorLine::OpenPty(QString& devicePath, QString& error)
{
    std::unique_ptr<SimulatorLine> line(new SimulatorLine);
    if (!line->openPty(devicePath, error)) {
        return nullptr;
    }
    return line;
}

bool SimulatorLine::openPty(QString& devicePath, QString& error)
{
#ifdef Q_OS_WIN
    Q_UNUSED(devicePath);
    error = QStringLiteral("Pseudo-terminals are not available here; give --device");
    return false;
#else
    char name[256] = {};
    termios raw{};
    // The raw settings are applied to the slave as it is created.
    cfmakeraw(&raw);
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) == -1) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        // Failure leaves both descriptors at -1, so write and unplug treat the line as unplugged.
        m_master = m_slave = -1;
        return false;
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    devicePath = QString::fromLocal8Bit(name);
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SimulatorLine::readMaster);
    return true;
#endif
}

bool SimulatorLine::setLink(const QString& link, QString& error)
{
    // The link name is kept even when this call fails, so a later plug still points it at the new
    // pseudo-terminal.
    m_link = link;
    char name[256] = {};
#ifndef Q_OS_WIN
    // ptsname_r gives the slave path of the current master.
    if (m_master < 0 || ::ptsname_r(m_master, name, sizeof name) != 0) {
        error = QStringLiteral("No pseudo-terminal to link to");
        return false;
    }
#endif
    return pointLink(QString::fromLocal8Bit(name), error);
}

bool SimulatorLine::pointLink(const QString& devicePath, QString& error)
{
#ifdef Q_OS_WIN
    Q_UNUSED(devicePath);
    error = QStringLiteral("Links are not available here");
    return false;
#else
    // With no link set there is nothing to point, which counts as success.
    if (m_link.isEmpty()) {
        return true;
    }
    // A new link under a temporary name renamed over the old one: a reader
    // never finds the name missing or half made.
    const QByteArray link = QFile::encodeName(m_link);
    // A stale ".new" name is removed first; otherwise symlink would fail because the name already
    // exists.
    const QByteArray fresh = link + ".new";
    ::unlink(fresh.constData());
    if (::symlink(QFile::encodeName(devicePath).constData(), fresh.constData()) != 0 ||
        ::rename(fresh.constData(), link.constData()) != 0) {
        // The message reads errno before the cleanup unlink, so it reports the call that failed.
        error = QStringLiteral("Cannot make the link %1: %2")
                    .arg(m_link, QString::fromLocal8Bit(std::strerror(errno)));
        ::unlink(fresh.constData());
        return false;
    }
    return true;
#endif
}

void SimulatorLine::removeLink()
{
#ifndef Q_OS_WIN
    if (!m_link.isEmpty()) {
        ::unlink(QFile::encodeName(m_link).constData());
    }
#endif
}

void SimulatorLine::unplug()
{
    // The notifier is dropped before the descriptor it watches is closed.
    m_notifier.reset();
#ifndef Q_OS_WIN
    if (m_master >= 0) {
        // The link is removed only while a master is open, so a second unplug leaves it alone.
        removeLink();
        ::close(m_master);
        m_master = -1;
    }
    if (m_slave >= 0) {
        ::close(m_slave);
        m_slave = -1;
    }
#endif
}

bool SimulatorLine::plug(QString& devicePath, QString& error)
{
    if (m_serial) {
        error = QStringLiteral("Only a pseudo-terminal can be unplugged and plugged in");
        return false;
    }
    unplug();
    // If openPty fails, the link stays removed from the unplug above.
    return openPty(devicePath, error) && pointLink(devicePath, error);
}

std::unique_ptr<SimulatorLine> SimulatorLine::OpenDevice(const QString& device,
                                                         const ScaleModel& model, int baudRate,
                                                         QString& error)
{
    std::unique_ptr<SimulatorLine> line(new SimulatorLine);
    line->m_serial = std::make_unique<QSerialPort>(device);
    QSerialPort& serial = *line->m_serial;
    serial.setBaudRate(baudRate);
    // Anything other than seven data bits gives eight, parity other than even or odd gives none,
    // and anything but two stop bits gives one.
    serial.setDataBits(model.DataBits == TDataBits::dbSeven ? QSerialPort::Data7
                                                            : QSerialPort::Data8);
    serial.setParity(model.Parity == TParityBits::prEven  ? QSerialPort::EvenParity
                     : model.Parity == TParityBits::prOdd ? QSerialPort::OddParity
                                                          : QSerialPort::NoParity);
    serial.setStopBits(model.StopBits == TStopBits::sbTwoStopBits ? QSerialPort::TwoStop
                                                                  : QSerialPort::OneStop);
    if (!serial.open(QIODevice::ReadWrite)) {
        error = serial.errorString();
        return nullptr;
    }
    // The context object is the line itself, so the connection ends when the line is destroyed.
    connect(&serial, &QSerialPort::readyRead, line.get(),
            [raw = line.get()] { emit raw->received(raw->m_serial->readAll()); });
    return line;
}

void SimulatorLine::write(const QByteArray& bytes)
{
    if (m_serial) {
        m_serial->write(bytes);
        return;
    }
#ifndef Q_OS_WIN
    if (m_master < 0) {
        return; // unplugged: what is sent goes nowhere
    }
    // With no reader on the other end, what is sent would pile up in the
    // terminal's queue and reach the next reader as kilobytes of old weights.
    // A real line loses what nobody reads; so does this one.
    constexpr int MostQueued = 256;
    int queued = 0;
    // FIONREAD counts bytes waiting for the slave's reader. Above 256 bytes, the whole message is
    // dropped; if the ioctl fails, the write goes ahead.
    if (::ioctl(m_slave, FIONREAD, &queued) == 0 && queued > MostQueued) {
        return;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        // A partial write leaves the part already written on the line, and the rest is lost.
        if (n <= 0) {
            return; // a full line loses what it cannot take, as a real one would
        }
        done += n;
    }
#endif
}

void SimulatorLine::readMaster()
{
#ifndef Q_OS_WIN
    char chunk[512];
    // Drains the master in chunks of up to 512 bytes until read returns 0 or -1, which it does
    // when nothing is left because the master is non-blocking.
    for (;;) {
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        emit received(QByteArray(chunk, static_cast<qsizetype>(n)));
    }
#endif
}

} // namespace kv
