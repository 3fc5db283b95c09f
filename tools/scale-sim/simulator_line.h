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

    // A stable name for the pseudo-terminal: a symbolic link that always
    // points at the current one (removed while unplugged and at the end).
    bool setLink(const QString& link, QString& error);
    bool isPty() const { return !m_serial; }
    // Hangs the pseudo-terminal up, as an unplugged adapter does.
    void unplug();
    // A new pseudo-terminal in place of the old one; the link follows it.
    bool plug(QString& devicePath, QString& error);

signals:
    void received(const QByteArray& bytes);

private:
    SimulatorLine() = default;
    bool openPty(QString& devicePath, QString& error);
    bool pointLink(const QString& devicePath, QString& error);
    void removeLink();
    void readMaster();

    QString m_link;

    int m_master = -1;
    int m_slave = -1; // held open so the line keeps its raw settings between users
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QSerialPort> m_serial;
};

} // namespace kv
