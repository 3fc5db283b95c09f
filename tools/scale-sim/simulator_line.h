#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QSerialPort;
class QSocketNotifier;

namespace kv {

struct ScaleModel;

// The simulator's end of the line: the master side of a pseudo-terminal it
// made, or a real serial device.
class SimulatorLine final : public QObject
{
    Q_OBJECT
public:
    ~SimulatorLine() override;

    // A new pseudo-terminal; devicePath receives the path to give the program.
    static std::unique_ptr<SimulatorLine> OpenPty(QString& devicePath, QString& error);
    // A serial device with the model's line settings at the given rate.
    static std::unique_ptr<SimulatorLine> OpenDevice(const QString& device, const ScaleModel& model,
                                                     int baudRate, QString& error);

    // Sends what the line takes now; bytes a full line refuses are dropped.
    void write(const QByteArray& bytes);

signals:
    void received(const QByteArray& bytes);

private:
    SimulatorLine() = default;
    void readMaster();

    int m_master = -1;
    int m_slave = -1; // held open so the line keeps its raw settings between users
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QSerialPort> m_serial;
};

} // namespace kv
