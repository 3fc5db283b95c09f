#include "com_thread.h"

#include "core/errors.h"
#include "serial_port.h"
#include "ui/presenter.h"

#include <QCoreApplication>
#include <QPointer>
#include <array>
#include <chrono>
#include <optional>

namespace kv {

namespace {
// How often modem lines and line-status errors are sampled.
constexpr std::chrono::milliseconds SampleInterval{10};

// Runs a handler; what it throws is shown the way the program shows any
// escaped error, and the event thread goes on (a hang-up makes the port's
// queries throw inside a handler, so this happens in the field).
void runReporting(const std::function<void()>& call)
{
    QString failure;
    try {
        call();
        return;
    } catch (const std::exception& error) {
        failure = ExceptionText(error);
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        ShowMessageBox(failure);
    } else {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [failure] { ShowMessageBox(failure); },
            Qt::QueuedConnection);
    }
}
} // namespace

TComThread::TComThread(TSerialPort& comPort, unsigned eventMask, QObject* window)
    : m_comPort(comPort), m_handle(comPort.Handle()), m_eventMask(eventMask),
      m_syncMethod(comPort.SyncMethod()), m_window(window)
{
    start();
}

TComThread::~TComThread()
{
    Stop();
    wait();
}

void TComThread::Stop()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->stop = true;
    m_shared->wake.notify_all();
}

void TComThread::Notify(unsigned bits)
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->notified |= bits;
    m_shared->wake.notify_all();
}

unsigned TComThread::waitForEvents(native::ErrorMemory& errors, TModemSignals& modem,
                                   bool& modemKnown)
{
    unsigned mask = 0;
    {
        std::unique_lock lock(m_shared->mutex);
        m_shared->wake.wait_for(lock, SampleInterval,
                                [this] { return m_shared->stop || m_shared->notified != 0; });
        if (m_shared->stop) {
            return 0;
        }
        mask = m_shared->notified;
        m_shared->notified = 0;
    }
    if (mask & TxWatch) {
        mask &= ~TxWatch;
        m_watchTx = true;
    }
    if (m_watchTx) {
        int pending = 0;
        if (native::OutputQueue(m_handle, pending) == 0 && pending == 0) {
            mask |= EventBits::TxEmpty;
            m_watchTx = false;
        }
    }
    constexpr unsigned modemEvents =
        EventBits::Cts | EventBits::Dsr | EventBits::Rlsd | EventBits::Ring;
    if (modemKnown && (m_eventMask & modemEvents)) {
        TModemSignals now;
        if (native::ModemLines(m_handle, now) == 0) {
            const TModemSignals changed = now ^ modem;
            if (changed.testFlag(TModemSignal::msCTS)) {
                mask |= EventBits::Cts;
            }
            if (changed.testFlag(TModemSignal::msDSR)) {
                mask |= EventBits::Dsr;
            }
            if (changed.testFlag(TModemSignal::msRLSD)) {
                mask |= EventBits::Rlsd;
            }
            if (changed.testFlag(TModemSignal::msRing) && now.testFlag(TModemSignal::msRing)) {
                mask |= EventBits::Ring;
            }
            modem = now;
        }
    }
    if (m_eventMask & (EventBits::Err | EventBits::Break)) {
        TComErrors found;
        if (native::TakeLineErrors(m_handle, errors, found) == 0 && found) {
            mask |= EventBits::Err;
            if (found.testFlag(TComError::ceBreak)) {
                mask |= EventBits::Break;
            }
        }
    }
    return mask & m_eventMask;
}

void TComThread::run()
{
    TModemSignals modem;
    bool modemKnown = native::ModemLines(m_handle, modem) == 0;
    native::ErrorMemory errors;
    TComErrors ignored;
    native::TakeLineErrors(m_handle, errors, ignored);
    for (;;) {
        const unsigned mask = waitForEvents(errors, modem, modemKnown);
        {
            const std::lock_guard lock(m_shared->mutex);
            if (m_shared->stop) {
                break;
            }
        }
        if (mask != 0) {
            m_lastMask = mask;
            dispatch(mask);
        }
    }
    native::Purge(m_handle);
}

void TComThread::runOn(QObject* context, std::function<void()> call)
{
    const std::shared_ptr<Shared> shared = m_shared;
    unsigned long long ticket = 0;
    {
        const std::lock_guard lock(shared->mutex);
        ticket = shared->dispatched + 1;
    }
    // The call is dropped when the context is gone, and skipped once the
    // thread has been told to stop, so Close never waits on a dispatch.
    QMetaObject::invokeMethod(
        context,
        [shared, ticket, call = std::move(call)] {
            bool stopped = false;
            {
                const std::lock_guard lock(shared->mutex);
                stopped = shared->stop;
            }
            // The bookkeeping below runs whatever the call does, or the
            // thread would wait for this dispatch until the port closes.
            if (!stopped) {
                runReporting(call);
            }
            const std::lock_guard lock(shared->mutex);
            shared->dispatched = ticket;
            shared->wake.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(shared->mutex);
    shared->wake.wait(lock, [&] { return shared->stop || shared->dispatched >= ticket; });
}

void TComThread::dispatch(unsigned mask)
{
    TSerialPort* port = &m_comPort;
    switch (m_syncMethod) {
    case TSyncMethod::smNone: {
        // The handlers run here, but what they are handed is read on the
        // port's own thread: only that thread touches the port's buffers and
        // its memory of line errors.
        // Shared: after a stop the call may still be running when runOn returns.
        const auto arguments = std::make_shared<std::optional<TSerialPort::EventArguments>>();
        runOn(port, [port, mask, arguments] { *arguments = port->ReadEventArguments(mask); });
        bool stopped = false;
        {
            const std::lock_guard lock(m_shared->mutex);
            stopped = m_shared->stop;
        }
        if (!stopped && *arguments) {
            runReporting([port, mask, arguments] { port->DispatchEvents(mask, **arguments); });
        }
        break;
    }
    case TSyncMethod::smThreadSync:
        runOn(port, [port, mask] { port->DispatchEvents(mask); });
        break;
    case TSyncMethod::smWindowSync: {
        // One message per event, in the dispatch order, each waited for.
        static constexpr std::array<unsigned, 10> order = {
            EventBits::RxChar, EventBits::TxEmpty, EventBits::Break,  EventBits::Ring,
            EventBits::Cts,    EventBits::Dsr,     EventBits::RxFlag, EventBits::Rlsd,
            EventBits::Err,    EventBits::Rx80Full};
        for (const unsigned bit : order) {
            if (mask & bit) {
                runOn(m_window, [port, bit] { port->DispatchEvents(bit); });
            }
        }
        break;
    }
    }
}

} // namespace kv
