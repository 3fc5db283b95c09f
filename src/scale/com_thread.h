#pragma once

#include "native_line.h"
#include "serial_types.h"

#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kv {

// The event thread of a port whose Events are not empty. It waits for line
// events and hands them to the port's handlers on the thread the port's
// SyncMethod names. Received and written data are reported to it by the
// port's own read path (Notify); modem lines and line-status errors it
// samples from the device every few milliseconds.
class TComThread final : public QThread
{
public:
    // Marks an output drain to watch for, alongside the event bits.
    static constexpr unsigned TxWatch = 0x10000;

    // window receives the events for smWindowSync; may be null otherwise.
    TComThread(TSerialPort& comPort, unsigned eventMask, QObject* window);
    // Signals the stop and waits for the body to end.
    ~TComThread() override;

    void Stop();
    void Notify(unsigned bits);
    // The events reported by the last wait, in platform event bits.
    unsigned LastMask() const { return m_lastMask; }

protected:
    void run() override;

private:
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable wake;
        bool stop = false;
        unsigned notified = 0;
        unsigned long long dispatched = 0;
    };

    unsigned waitForEvents(native::ErrorMemory& errors, TModemSignals& modem, bool& modemKnown);
    void dispatch(unsigned mask);
    // Runs call on the object's thread and waits for it, or for the stop.
    void runOn(QObject* context, std::function<void()> call);

    TSerialPort& m_comPort;
    const native::Handle m_handle;
    const unsigned m_eventMask;
    const TSyncMethod m_syncMethod;
    QObject* m_window;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    bool m_watchTx = false;
    unsigned m_lastMask = 0;
};

} // namespace kv
