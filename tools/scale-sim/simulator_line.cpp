#include "simulator_line.h"

#include "scale/scale_models.h"

#include <QSerialPort>
#include <QSocketNotifier>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace kv {

SimulatorLine::~SimulatorLine()
{
    m_notifier.reset();
#ifndef Q_OS_WIN
    if (m_master >= 0) {
        ::close(m_master);
    }
    if (m_slave >= 0) {
        ::close(m_slave);
    }
#endif
}

std::unique_ptr<SimulatorLine> SimulatorLine::OpenPty(QString& devicePath, QString& error)
{
#ifdef Q_OS_WIN
    Q_UNUSED(devicePath);
    error = QStringLiteral("Pseudo-terminals are not available here; give --device");
    return nullptr;
#else
    std::unique_ptr<SimulatorLine> line(new SimulatorLine);
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (::openpty(&line->m_master, &line->m_slave, name, &raw, nullptr) == -1) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    ::fcntl(line->m_master, F_SETFL, ::fcntl(line->m_master, F_GETFL) | O_NONBLOCK);
    devicePath = QString::fromLocal8Bit(name);
    line->m_notifier = std::make_unique<QSocketNotifier>(line->m_master, QSocketNotifier::Read);
    connect(line->m_notifier.get(), &QSocketNotifier::activated, line.get(),
            &SimulatorLine::readMaster);
    return line;
#endif
}

std::unique_ptr<SimulatorLine> SimulatorLine::OpenDevice(const QString& device,
                                                         const ScaleModel& model, int baudRate,
                                                         QString& error)
{
    std::unique_ptr<SimulatorLine> line(new SimulatorLine);
    line->m_serial = std::make_unique<QSerialPort>(device);
    QSerialPort& serial = *line->m_serial;
    serial.setBaudRate(baudRate);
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
    // With no reader on the other end, what is sent would pile up in the
    // terminal's queue and reach the next reader as kilobytes of old weights.
    // A real line loses what nobody reads; so does this one.
    constexpr int MostQueued = 256;
    int queued = 0;
    if (::ioctl(m_slave, FIONREAD, &queued) == 0 && queued > MostQueued) {
        return;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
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
