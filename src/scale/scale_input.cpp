/*
 * Drives the scale's serial port from a timer poll. SetUpScale takes the port, baud rate and model
 * from the settings, sets up m_cmScale and the parser profile, then opens the port and starts the
 * timer. Each Tick sends the model's poll characters and reads what has arrived. It passes that to
 * ScaleParser and feeds confirmed numeric weights to the CrossingTracker. A port error marks the
 * line lost; later ticks then try a quiet reopen every ReopenInterval. Silence longer than
 * ConfirmedFor is reported once and ends any crossing. The free functions at the end reach the one
 * registered input.
 */
#include "scale_input.h"

#include "com_port_error.h"
#include "config/settings.h"
#include "core/errors.h"
#include "core/timing.h"
#include "scale_models.h"
#include "ui/presenter.h"

#include <chrono>

namespace kv {

namespace {

// Function-local static: null until SetProgramScaleInput registers an input.
ScaleInput*& programInput()
{
    static ScaleInput* input = nullptr;
    return input;
}

} // namespace

ScaleInput::ScaleInput(QObject* parent) : QObject(parent)
{
    // An empty clock selects the default steady clock.
    setClock({});
    m_cmScale.setObjectName(QStringLiteral("cmScale"));
    m_cmScale.setDiscardNull(true);
    m_cmScale.setEvents({});
    m_tmScale.setObjectName(QStringLiteral("tmScale"));
    m_tmScale.setInterval(PollInterval);
    connect(&m_tmScale, &QTimer::timeout, this, &ScaleInput::Tick);
}

void ScaleInput::SetUpScale(int n, bool quietly)
{
    // Any number other than 2 selects scale 1; for example, 0 and 3 both set up scale 1.
    const bool first = n != 2;
    m_quiet = quietly;
    // A crossing under way goes on through a set-up of the same scale; the
    // tracker ends it at the first weight of another.
    m_scaleNumber = first ? 1 : 2;
    SetUpScale(first ? Settings.ScalePort1 : Settings.ScalePort2,
               first ? Settings.ScaleBaudRate1 : Settings.ScaleBaudRate2,
               first ? Settings.ScaleMakeModel1 : Settings.ScaleMakeModel2,
               0); // neither scale has a setting for decimal places
    m_quiet = false;
}

void ScaleInput::tell(const QString& message)
{
    if (m_quiet) {
        // In quiet mode the message goes to the event log on one line instead of a message box.
        event(QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    } else {
        ShowMessageBox(message);
    }
}

void ScaleInput::SetUpScale(const QString& portText, const QString& baudRateText,
                            const QString& modelName, int decimalPlaces)
{
    // Read again at every set-up, so a changed threshold setting takes effect.
    m_crossings.setThreshold(Settings.CrossingThreshold);
    m_profile.DecimalPlaces = decimalPlaces;
    m_profile.ModelName = modelName;
    if (m_cmScale.Connected()) {
        m_cmScale.Close();
    }
    WaitMilliseconds(500, false);

    bool portOk = false;
    const int portNumber = portText.toInt(&portOk);
    // Only the exact text "1" to "8" is accepted; for example, "3" selects index 2, while "03" or
    // "9" keeps the port set before.
    if (portOk && portNumber >= 1 && portNumber <= 8 && portText == QString::number(portNumber)) {
        m_cmScale.setPort(static_cast<TPortType>(portNumber - 1));
    }
    // Baud text that matches no entry keeps the rate set before.
    static const std::pair<const char*, TBaudRate> rates[] = {
        {"38400", TBaudRate::br38400}, {"19200", TBaudRate::br19200}, {"9600", TBaudRate::br9600},
        {"4800", TBaudRate::br4800},   {"2400", TBaudRate::br2400},   {"1200", TBaudRate::br1200}};
    for (const auto& [text, rate] : rates) {
        if (baudRateText == QLatin1String(text)) {
            m_cmScale.setBaudRate(rate);
        }
    }
    // An unknown model keeps the earlier framing and applies no model to the profile.
    if (const ScaleModel* model = FindScaleModel(modelName)) {
        m_cmScale.Parity().setBits(model->Parity);
        m_cmScale.setDataBits(model->DataBits);
        m_cmScale.setStopBits(model->StopBits);
        ApplyModelToProfile(*model, m_profile);
    }
    // The switch that would keep the stable marker has no setting.
    m_profile.StableMarker.clear();
    m_profile.StableMarkerPosition = 0;

    // An empty model name skips this test and goes on to open the port; a known model with no end
    // character returns here with the port closed.
    if (m_profile.EndChar.isEmpty() && !modelName.isEmpty()) {
        tell(QStringLiteral("No Scale Selected"));
        return;
    }
    m_reading.InputBuffer.clear();
    m_tmScale.setInterval(PollInterval);
    m_openFailure.clear();
    // A weight read before the set-up says nothing about the scale now.
    m_lineLost = false;
    m_lastConfirmed.reset();
    // Silence is measured from the set-up, so a scale that never answers is reported ConfirmedFor
    // later.
    m_silentSince = now();
    m_silenceReported = false;
    try {
        m_cmScale.Open();
        m_tmScale.start();
    } catch (const EComPort& error) {
        // The timer is stopped so that no tick polls a port that did not open, and any crossing
        // ends as interrupted.
        m_tmScale.stop();
        m_crossings.weightLost(now());
        m_openFailure = ExceptionText(error);
        const QString advice = SerialAccessAdvice(error);
        tell(advice.isEmpty() ? QStringLiteral("Unable to Access Serial Port")
                              : QStringLiteral("Unable to Access Serial Port\n") + advice);
    } catch (const std::exception& error) {
        m_tmScale.stop();
        m_crossings.weightLost(now());
        m_openFailure = ExceptionText(error);
        tell(QStringLiteral("Unable to Access Serial Port"));
    }
    // Writing to a port that did not open would fail and stop the caller.
    if (modelName == QLatin1String("CAS PD-1") && m_cmScale.Connected()) {
        m_cmScale.WriteStr(QByteArrayLiteral("W\r"));
    }
}

void ScaleInput::setClock(MonotonicClock clock)
{
    if (!clock) {
        // A steady clock in milliseconds never goes back, so differences between its readings stay
        // valid if the wall clock is changed.
        clock = [] {
            return static_cast<qint64>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now().time_since_epoch())
                                           .count());
        };
    }
    m_clock = std::move(clock);
}

bool ScaleInput::WeightConfirmed() const
{
    // True only while the line is up and a whole, non-empty weight arrived within the last
    // ConfirmedFor milliseconds.
    return !m_lineLost && m_lastConfirmed && now() - *m_lastConfirmed <= ConfirmedFor;
}

void ScaleInput::Tick()
{
    // While the line is lost, a tick only tries a reopen when one is due and checks for silence;
    // it sends no poll.
    if (m_lineLost) {
        if (now() >= m_nextReopen) {
            tryReopen();
        }
        if (m_lineLost) {
            checkSilence();
            return;
        }
    }
    int count = 0;
    try {
        // Each non-zero poll character is written as one byte; the cast keeps only its low 8 bits.
        for (const char16_t poll : m_profile.PollChars) {
            if (poll != 0) {
                m_cmScale.WriteStr(QByteArray(1, static_cast<char>(poll)));
            }
        }
        count = m_cmScale.InputCount();
    } catch (const EComPort& error) {
        // The operator is told once, in plain words; the device's own text goes
        // to the diagnostics. The ticks after it try to reopen the port quietly
        // until the device is back.
        lineLost(error.message());
        throw error.reworded(QStringLiteral("The scale line was lost"));
    }
    if (count == 0) {
        checkSilence();
        return;
    }

    QStringList lines;
    // The parser builds diagnostic lines only while the window is shown.
    QStringList* const out = m_visible ? &lines : nullptr;
    bool finished = true;
    bool confirmed = false;
    try {
        QByteArray received;
        m_cmScale.ReadStr(received, count);
        emit bytesReceived(received);
        // false means only part of a message has arrived and the rest stays in the buffer.
        finished = ScaleParser::ParseReceived(received, m_profile, m_reading, out);
        // A whole message with an empty weight field is an error, not a weight.
        confirmed = finished && !m_reading.LatestWeight.isEmpty();
    } catch (const std::exception&) {
        // A failed read does not mark the line lost; the parser only records the failure.
        ScaleParser::ReadFailed(m_reading, out);
    }
    for (const QString& line : std::as_const(lines)) {
        emit diagnosticLine(line);
    }
    if (confirmed) {
        bool isNumber = false;
        // A weight that is not a number still counts as confirmed but is not passed to the
        // tracker.
        const double weight = m_reading.LatestWeight.toDouble(&isNumber);
        if (isNumber) {
            m_crossings.weightRead(m_scaleNumber, now(), weight, m_reading.IndicatorStable);
        }
        m_lastConfirmed = now();
        m_silentSince = *m_lastConfirmed;
        if (m_silenceReported) {
            m_silenceReported = false;
            event(QStringLiteral("Scale answering again"));
        }
    }
    // Bytes without a whole weight do not reset the silence, so a scale sending only garbage is
    // still reported.
    checkSilence();
    // The label changes only when a message is whole, even if its weight field is empty.
    if (finished && m_visible) {
        emit latestWeightShown(m_reading.LatestWeight);
    }
}

void ScaleInput::lineLost(const QString& reason)
{
    m_lineLost = true;
    // The first reopen is tried one full interval after the loss.
    m_nextReopen = now() + ReopenInterval;
    try {
        m_cmScale.Close();
    } catch (const std::exception&) {
        // A device that has gone cannot be closed cleanly; the handle is let go anyway.
    }
    // Part of a message left over is dropped, so it is not joined to bytes read after a reopen.
    m_reading.InputBuffer.clear();
    m_crossings.weightLost(now());
    event(QStringLiteral("Scale line lost: %1 (reopening %2 every %3 s)")
              .arg(reason, m_cmScale.DeviceName())
              .arg(ReopenInterval / 1000));
}

void ScaleInput::tryReopen()
{
    // The next attempt is scheduled before this one, so a failure waits a full interval before
    // retrying.
    m_nextReopen = now() + ReopenInterval;
    try {
        // A handle left half open is closed before opening again.
        if (m_cmScale.Connected()) {
            m_cmScale.Close();
        }
        m_cmScale.Open();
    } catch (const std::exception&) {
        return; // still away; the next attempt says nothing new
    }
    m_lineLost = false;
    m_reading.InputBuffer.clear();
    event(QStringLiteral("Scale line back: %1 reopened").arg(m_cmScale.DeviceName()));
    // Sends the same bytes as after a set-up; a write failure here is left for the next tick's
    // poll.
    if (m_profile.ModelName == QLatin1String("CAS PD-1")) {
        try {
            m_cmScale.WriteStr(QByteArrayLiteral("W\r"));
        } catch (const std::exception&) {
            // The poll notices a port that fails again.
        }
    }
}

void ScaleInput::checkSilence()
{
    // Reported once per silence; only a confirmed weight in Tick or a new set-up clears
    // m_silenceReported.
    if (!m_silenceReported && now() - m_silentSince > ConfirmedFor) {
        m_silenceReported = true;
        m_crossings.weightLost(now());
        event(QStringLiteral("Scale not answering: no valid weight for %1 s")
                  .arg(ConfirmedFor / 1000));
    }
}

ScaleInput* ProgramScaleInput()
{
    return programInput();
}

void SetProgramScaleInput(ScaleInput* input)
{
    programInput() = input;
}

QString LatestWeight()
{
    const ScaleInput* input = ProgramScaleInput();
    // An empty string when no input is registered.
    return input ? input->LatestWeight() : QString();
}

bool LiveWeightConfirmed()
{
    const ScaleInput* input = ProgramScaleInput();
    return input && input->WeightConfirmed();
}

void SetUpScale(int n)
{
    ScaleInput* input = ProgramScaleInput();
    if (!input) {
        // Throws instead of doing nothing when no ProgramScale has registered its input.
        throw Error(QStringLiteral("The scale input has not been created"));
    }
    input->SetUpScale(n);
}

} // namespace kv
