#pragma once

#include "async_request.h"
#include "com_buffer.h"
#include "com_flow_control.h"
#include "com_parity.h"
#include "com_timeouts.h"
#include "native_line.h"
#include "serial_types.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <memory>
#include <vector>

class QWidget;

namespace kv {

class TComThread;

// One serial device: its settings, opening and closing, overlapped and
// synchronous transfers, line control, and an optional event thread that
// hands line events to handlers. Every refusal by the device raises EComPort.
//
// Transfers follow the time-outs: a read completes when the requested count
// has arrived, when the total time-out (multiplier x count + constant) runs
// out, when ReadInterval (> 0) passes between two bytes, or at once with what
// is queued when ReadInterval is -1 and the read totals are 0. A write
// completes when its bytes are with the driver or its total time-out runs out.
class TSerialPort : public QObject
{
    Q_OBJECT
public:
    explicit TSerialPort(QObject* parent = nullptr);
    ~TSerialPort() override;

    TBaudRate BaudRate() const { return m_baudRate; }
    TPortType Port() const { return m_port; }
    TComParity& Parity() { return m_parity; }
    const TComParity& Parity() const { return m_parity; }
    TStopBits StopBits() const { return m_stopBits; }
    TDataBits DataBits() const { return m_dataBits; }
    bool DiscardNull() const { return m_discardNull; }
    char EventChar() const { return m_eventChar; }
    TEvents Events() const { return m_events; }
    TComBuffer& Buffer() { return m_buffer; }
    const TComBuffer& Buffer() const { return m_buffer; }
    TComFlowControl& FlowControl() { return m_flowControl; }
    const TComFlowControl& FlowControl() const { return m_flowControl; }
    TComTimeouts& Timeouts() { return m_timeouts; }
    const TComTimeouts& Timeouts() const { return m_timeouts; }
    TSyncMethod SyncMethod() const { return m_syncMethod; }
    bool Connected() const { return m_connected; }
    native::Handle Handle() const;
    bool EventThreadRunning() const { return m_threadCreated; }

    void setBaudRate(TBaudRate value);
    // Reopens an open port on the new device.
    void setPort(TPortType value);
    void setParity(const TComParity& value);
    void setStopBits(TStopBits value);
    void setDataBits(TDataBits value);
    void setDiscardNull(bool value);
    void setEventChar(char value);
    // Takes effect at the next Open.
    void setEvents(TEvents value);
    void setBuffer(const TComBuffer& value);
    void setFlowControl(const TComFlowControl& value);
    void setTimeouts(const TComTimeouts& value);
    // Raises code 14 for a change while the port is open.
    void setSyncMethod(TSyncMethod value);
    void setConnected(bool value);

    // A device path used instead of the one the COM port maps to.
    void setDeviceOverride(const QString& device) { m_deviceOverride = device; }
    QString DeviceName() const;

    void setOnRxChar(TRxCharEvent handler) { m_onRxChar = std::move(handler); }
    void setOnTxEmpty(TNotifyEvent handler) { m_onTxEmpty = std::move(handler); }
    void setOnBreak(TNotifyEvent handler) { m_onBreak = std::move(handler); }
    void setOnRing(TNotifyEvent handler) { m_onRing = std::move(handler); }
    void setOnCTSChange(TSignalEvent handler) { m_onCTSChange = std::move(handler); }
    void setOnDSRChange(TSignalEvent handler) { m_onDSRChange = std::move(handler); }
    void setOnRLSDChange(TSignalEvent handler) { m_onRLSDChange = std::move(handler); }
    void setOnRxFlag(TNotifyEvent handler) { m_onRxFlag = std::move(handler); }
    void setOnError(TErrorEvent handler) { m_onError = std::move(handler); }
    void setOnOpen(TNotifyEvent handler) { m_onOpen = std::move(handler); }
    void setOnClose(TNotifyEvent handler) { m_onClose = std::move(handler); }
    void setOnRx80Full(TNotifyEvent handler) { m_onRx80Full = std::move(handler); }

    void Open();
    void Close();
    // The "Communication Settings" dialog; true when OK applied it.
    bool ShowSetupDialog(QWidget* parent = nullptr);

    int InputCount();
    int OutputCount();
    TModemSignals ModemSignals();
    quint8 StateFlags();
    TComErrors LastErrors();
    void SetDTR(bool onOff);
    void SetRTS(bool onOff);
    void SetXonXoff(bool onOff);
    void SetBreak(bool onOff);
    void ClearBuffer(bool input, bool output);
    void TransmitChar(char ch);

    int WriteAsync(const char* buffer, int count, TAsync* asyncPtr);
    int WriteStrAsync(const QByteArray& str, TAsync* asyncPtr);
    int ReadAsync(char* buffer, int count, TAsync* asyncPtr);
    // Sizes str to count, starts the read, waits 20 ms without processing
    // events and returns the bytes read so far.
    int ReadStrAsync(QByteArray& str, int count, TAsync* asyncPtr);
    int WaitForAsync(TAsync* asyncPtr);
    bool IsAsyncCompleted(TAsync* asyncPtr);
    void AbortAllAsync();

    int Write(const char* buffer, int count);
    int WriteStr(const QByteArray& str);
    int Read(char* buffer, int count);
    // Cuts str to the bytes actually read.
    int ReadStr(QByteArray& str, int count);

    // Re-apply one group of settings to an open device; nothing while closed.
    void ApplyLineSettings();
    void ApplyTimeouts();
    void ApplyQueueSizes();

    // What the handlers of an event are handed: the bytes waiting, the
    // modem lines, the line errors. Read on the port's own thread.
    struct EventArguments
    {
        int inputCount = 0;
        TModemSignals modem;
        TComErrors errors;
    };
    EventArguments ReadEventArguments(unsigned mask);
    // Calls the handlers of the events in mask (platform event bits) in
    // their fixed order. The event thread calls it on the chosen thread.
    void DispatchEvents(unsigned mask);
    void DispatchEvents(unsigned mask, const EventArguments& arguments);
    // A request being freed stops being tracked.
    void ForgetAsync(TAsync* asyncPtr);

protected:
    virtual void OpenDevice();
    virtual void CloseDevice();
    virtual void ApplySettings();

private:
    native::LineExtras lineExtras() const;
    void pushSerialSettings();
    [[noreturn]] void raise(int code, int error);
    void raiseOnDeviceError(int code);
    void startRequest(TAsync& request, TOperationKind kind, qint64 count);
    bool progress(TAsync& request);
    bool progressRead(TAsync& request);
    bool progressWrite(TAsync& request);
    qint64 takeQueued(char* target, qint64 maximum, qint64& consumed);
    void pullFromDevice();
    void onReadyRead();
    void onBytesWritten();
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void stopEventThread();

    QSerialPort m_serial;
    TBaudRate m_baudRate = TBaudRate::br9600;
    TPortType m_port = TPortType::COM1;
    TComParity m_parity{this};
    TStopBits m_stopBits = TStopBits::sbOneStopBit;
    TDataBits m_dataBits = TDataBits::dbEight;
    bool m_discardNull = false;
    char m_eventChar = 0;
    TEvents m_events = AllEvents;
    TComBuffer m_buffer{this};
    TComFlowControl m_flowControl{this};
    TComTimeouts m_timeouts{this};
    TSyncMethod m_syncMethod = TSyncMethod::smThreadSync;
    bool m_connected = false;
    QString m_deviceOverride;

    std::vector<TAsync*> m_pending;
    qint64 m_outputTotal = 0;
    int m_lastDeviceError = 0;
    bool m_deviceFailed = false;
    native::ErrorMemory m_errorMemory;
    qint64 m_scannedForEventChar = 0;

    std::unique_ptr<TComThread> m_eventThread;
    bool m_threadCreated = false;
    std::unique_ptr<QObject> m_window; // receives the events of smWindowSync

    TRxCharEvent m_onRxChar;
    TNotifyEvent m_onTxEmpty;
    TNotifyEvent m_onBreak;
    TNotifyEvent m_onRing;
    TSignalEvent m_onCTSChange;
    TSignalEvent m_onDSRChange;
    TSignalEvent m_onRLSDChange;
    TNotifyEvent m_onRxFlag;
    TErrorEvent m_onError;
    TNotifyEvent m_onOpen;
    TNotifyEvent m_onClose;
    TNotifyEvent m_onRx80Full;

    friend class TComThread;
};

} // namespace kv
