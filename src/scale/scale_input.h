#pragma once

#include "scale_parser.h"
#include "scale_profile.h"
#include "serial_port.h"

#include <QObject>
#include <QTimer>

namespace kv {

// The scale port cmScale, its 200 ms poll tmScale and the weight they
// publish. SetUpScale applies a configured scale's model to the port and
// starts polling; every tick reads what the indicator sent and parses it.
// Diagnostic lines are produced only while diagnostics are visible.
class ScaleInput final : public QObject
{
    Q_OBJECT
public:
    static constexpr int PollInterval = 200;

    explicit ScaleInput(QObject* parent = nullptr);

    TSerialPort& cmScale() { return m_cmScale; }
    QTimer& tmScale() { return m_tmScale; }
    const ScaleProfile& Profile() const { return m_profile; }
    const QString& LatestWeight() const { return m_reading.LatestWeight; }
    const QString& ScaleInputBuffer() const { return m_reading.InputBuffer; }

    // Set-up of scale n (1 or 2) from the settings record.
    void SetUpScale(int n);
    // The same with the settings' texts given.
    void SetUpScale(const QString& portText, const QString& baudRateText, const QString& modelName,
                    int decimalPlaces);

    // One poll: the tmScale handler.
    void Tick();

    // Why the port did not open at the last set-up (the system's reason), or empty.
    const QString& OpenFailure() const { return m_openFailure; }

    void setDiagnosticsVisible(bool visible) { m_visible = visible; }
    bool diagnosticsVisible() const { return m_visible; }

signals:
    void diagnosticLine(const QString& line);
    // The latest weight as the window's label shows it (only while visible).
    void latestWeightShown(const QString& weight);
    // Every chunk of bytes read from the port.
    void bytesReceived(const QByteArray& bytes);

private:
    TSerialPort m_cmScale;
    QTimer m_tmScale;
    ScaleProfile m_profile;
    ScaleReading m_reading;
    bool m_visible = false;
    QString m_reportedFailure; // the port failure already reported, until a tick succeeds
    QString m_openFailure;
};

// The program's scale input (the diagnostics window's), or null before it exists.
ScaleInput* ProgramScaleInput();
void SetProgramScaleInput(ScaleInput* input);

// The program's latest weight; empty before the first one.
QString LatestWeight();
// SetUpScale(n) on the program's scale input.
void SetUpScale(int n);

} // namespace kv
