#pragma once

#include "crossing_tracker.h"
#include "scale_parser.h"
#include "scale_profile.h"
#include "serial_port.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

namespace kv {

// The scale port cmScale, its 200 ms poll tmScale and the weight they
// publish. SetUpScale applies a configured scale's model to the port and
// starts polling; every tick reads what the indicator sent and parses it.
// Diagnostic lines are produced only while diagnostics are visible; the
// line going, coming back or falling silent is reported always, once each.
//
// A weight counts as live only while valid messages keep confirming it. A
// port that fails is closed and reopened under the same device name every
// ReopenInterval until the device is back.
class ScaleInput final : public QObject
{
    Q_OBJECT
public:
    static constexpr int PollInterval = 200;
    static constexpr int ConfirmedFor = 3000;
    static constexpr int ReopenInterval = 2000;

    // Milliseconds on a clock that only goes forward.
    using MonotonicClock = std::function<qint64()>;

    explicit ScaleInput(QObject* parent = nullptr);

    TSerialPort& cmScale() { return m_cmScale; }
    QTimer& tmScale() { return m_tmScale; }
    const ScaleProfile& Profile() const { return m_profile; }
    const QString& LatestWeight() const { return m_reading.LatestWeight; }
    const QString& ScaleInputBuffer() const { return m_reading.InputBuffer; }

    // Set-up of scale n (1 or 2) from the settings record. Quietly: a port
    // that does not open goes to the diagnostics instead of a message.
    void SetUpScale(int n, bool quietly = false);
    // The same with the settings' texts given.
    void SetUpScale(const QString& portText, const QString& baudRateText, const QString& modelName,
                    int decimalPlaces);

    // One poll: the tmScale handler.
    void Tick();

    // The scale the last SetUpScale(n) set up.
    int ScaleNumber() const { return m_scaleNumber; }
    // Follows the vehicles crossing the scale on every weight read.
    CrossingTracker& crossings() { return m_crossings; }

    // Why the port did not open at the last set-up (the system's reason), or empty.
    const QString& OpenFailure() const { return m_openFailure; }

    // True while a valid message has confirmed the weight within ConfirmedFor.
    bool WeightConfirmed() const;
    // True from a port failure until the port has been reopened.
    bool LineLost() const { return m_lineLost; }

    // Tests replace the clock so they need not wait; empty restores the real one.
    void setClock(MonotonicClock clock);

    void setDiagnosticsVisible(bool visible) { m_visible = visible; }
    bool diagnosticsVisible() const { return m_visible; }

signals:
    void diagnosticLine(const QString& line);
    // The latest weight as the window's label shows it (only while visible).
    void latestWeightShown(const QString& weight);
    // Every chunk of bytes read from the port.
    void bytesReceived(const QByteArray& bytes);

private:
    qint64 now() const { return m_clock(); }
    // The failed port is closed; reopening starts after ReopenInterval.
    void lineLost(const QString& reason);
    void tryReopen();
    // Reports the weight falling silent, once until a valid message comes.
    void checkSilence();
    void event(const QString& line) { emit diagnosticLine(line); }
    // A set-up problem: a message for the operator, or a diagnostics line when quiet.
    void tell(const QString& message);

    MonotonicClock m_clock;
    CrossingTracker m_crossings;
    int m_scaleNumber = 1;
    bool m_quiet = false;
    TSerialPort m_cmScale;
    QTimer m_tmScale;
    ScaleProfile m_profile;
    ScaleReading m_reading;
    bool m_visible = false;
    QString m_openFailure;
    bool m_lineLost = false;
    qint64 m_nextReopen = 0;
    std::optional<qint64> m_lastConfirmed;
    qint64 m_silentSince = 0; // set-up or the last valid message
    bool m_silenceReported = false;
};

// The program's scale input (the ProgramScale's), or null before it exists.
ScaleInput* ProgramScaleInput();
void SetProgramScaleInput(ScaleInput* input);

// The program's latest weight; empty before the first one.
QString LatestWeight();
// Whether the program's scale has confirmed its weight lately (false without a scale).
bool LiveWeightConfirmed();
// SetUpScale(n) on the program's scale input.
void SetUpScale(int n);

} // namespace kv
