/*
 * Drives a SimulatorLine from a QTimer. On each tick it either replays the next chunk of a capture
 * or, for models without poll characters, writes the current framed message from
 * ScaleMessageFormat. Poll-driven models speak only through received: each ENQ gets an ACK and
 * each DC1 gets one message. command parses one operator line into the setters and returns the
 * reply text. m_sending gates both the timer path and the poll answers, and a non-empty capture
 * takes over from messages on both paths.
 */
#include "scale_simulator.h"

#include "simulator_line.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace kv {

namespace {
// Control bytes of the poll exchange: ENQ is answered with ACK, and DC1 asks for a message.
constexpr char ENQ = 5, ACK = 6, DC1 = 17;
// Upper bound for a garbage burst: 1,048,576 bytes.
constexpr int MostNoise = 1 << 20;

const QString Usage = QStringLiteral(
    "usage: WEIGHT | weight WEIGHT | motion on|off | garbage [BYTES] | split [MS] | stop | "
    "start | interval MS | unplug | plug | quit");

// A count the command takes: digits only, within [least, most].
std::optional<int> countOf(const QString& text, int least, int most)
{
    // At most nine digits keeps toInt within int, since 999,999,999 is below 2^31-1.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text).hasMatch()) {
        return std::nullopt;
    }
    const int value = text.toInt();
    if (value < least || value > most) {
        return std::nullopt;
    }
    return value;
}

bool isWeight(const QString& text)
{
    // An optional sign, digits, and an optional fraction; ".5" and "12." are both refused.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}
} // namespace

ScaleSimulator::ScaleSimulator(const ScaleModel& model, SimulatorLine& line, QObject* parent)
    : QObject(parent), m_model(model), m_format(model), m_line(line)
{
    // CAS PD-1 speaks only when polled.
    m_pollDriven = model.PollChars.has_value();
    // The timer runs even for poll-driven models, whose ticks then only do replay.
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &ScaleSimulator::tick);
    connect(&m_line, &SimulatorLine::received, this, &ScaleSimulator::received);
    m_timer.start();
}

void ScaleSimulator::setInterval(int milliseconds)
{
    // Zero or a negative value becomes 1 ms.
    m_timer.setInterval(std::max(milliseconds, 1));
}

bool ScaleSimulator::setWeight(const QString& weight)
{
    // A weight is a number; anything else would go into the frame as it is.
    if (!isWeight(weight) || !m_format.message(weight, false)) {
        return false;
    }
    m_weight = weight;
    return true;
}

void ScaleSimulator::setSending(bool on)
{
    m_sending = on;
}

void ScaleSimulator::sendGarbage(int count)
{
    // Each byte is drawn uniformly from 0 to 255. The burst goes out even when sending is stopped.
    QByteArray noise(count, '\0');
    for (char& byte : noise) {
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    }
    m_line.write(noise);
}

void ScaleSimulator::startReplay(const QByteArray& capture, int chunk, bool loop)
{
    m_capture = capture;
    m_replayAt = 0;
    // A chunk below 1 becomes 1, so replay always advances.
    m_replayChunk = std::max(chunk, 1);
    m_replayLoop = loop;
}

void ScaleSimulator::tick()
{
    if (!m_sending) {
        return;
    }
    if (!m_capture.isEmpty()) {
        // At the end, a non-looping replay stays silent and a looping one starts over from byte 0.
        if (m_replayAt >= m_capture.size()) {
            if (!m_replayLoop) {
                return;
            }
            m_replayAt = 0;
        }
        m_line.write(m_capture.mid(m_replayAt, m_replayChunk));
        m_replayAt += m_replayChunk;
        // finishedReplay fires once, on the last chunk. For example, a 10-byte capture in chunks
        // of 4 writes 4, 4 and 2 bytes and then emits; later ticks return at the check above.
        if (m_replayAt >= m_capture.size() && !m_replayLoop) {
            emit finishedReplay();
        }
        return;
    }
    // Poll-driven models send only in reply to DC1.
    if (!m_pollDriven) {
        sendMessage();
    }
}

void ScaleSimulator::sendMessage()
{
    const std::optional<QByteArray> message = m_format.message(m_weight, m_motion);
    if (!message) {
        return;
    }
    if (m_splitPause > 0) {
        // A 15-byte message goes out as 7 bytes, then 8. m_splitPause is reset to 0 so that only
        // one message is split.
        const qsizetype half = message->size() / 2;
        m_line.write(message->left(half));
        // No whole message may come between the halves: the pace waits.
        m_timer.stop();
        QTimer::singleShot(m_splitPause, this, [this, rest = message->mid(half)] {
            m_line.write(rest);
            m_timer.start();
        });
        m_splitPause = 0;
        return;
    }
    m_line.write(*message);
}

QString ScaleSimulator::plugCommand(bool plugIn)
{
    // Serial devices cannot be unplugged or plugged in.
    if (!m_line.isPty()) {
        return QStringLiteral("only a pseudo-terminal can be unplugged and plugged in");
    }
    if (!plugIn) {
        m_line.unplug();
        return QStringLiteral("unplugged");
    }
    QString device;
    QString error;
    if (!m_line.plug(device, error)) {
        return QStringLiteral("cannot plug in: %1").arg(error);
    }
    // Reports the new pseudo-terminal path, which changes on each plug.
    return QStringLiteral("plugged in on %1").arg(device);
}

void ScaleSimulator::received(const QByteArray& bytes)
{
    // Input is ignored unless the model is poll-driven, sending is on, and no replay is loaded.
    if (!m_pollDriven || !m_sending || !m_capture.isEmpty()) {
        return;
    }
    for (const char byte : bytes) {
        // Polls are answered in the order they arrive; all other bytes are ignored.
        if (byte == ENQ) {
            m_line.write(QByteArray(1, ACK));
        } else if (byte == DC1) {
            sendMessage();
        }
    }
}

QString ScaleSimulator::command(const QString& line)
{
    // simplified collapses runs of whitespace. The verb is matched without regard to case, while
    // the argument keeps its case.
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return {};
    }
    const QString verb = words.at(0).toLower();
    const QString argument = words.size() > 1 ? words.at(1) : QString();
    // Three or more words always produce the usage text.
    if (words.size() > 2) {
        return Usage;
    }
    if (verb == QLatin1String("weight") || verb == QLatin1String("w")) {
        // A missing argument fails this check, so it also gets the usage text.
        if (!isWeight(argument)) {
            return Usage;
        }
        // By this point the argument is a valid number, so a refusal means it is too wide for the
        // field.
        return setWeight(argument) ? QStringLiteral("weight %1").arg(argument)
                                   : QStringLiteral("weight must be a number that fits the %1 "
                                                    "digits of %2")
                                         .arg(m_format.weightWidth())
                                         .arg(m_model.Name);
    }
    if (verb == QLatin1String("motion")) {
        const QString state = argument.toLower();
        if (state != QLatin1String("on") && state != QLatin1String("off")) {
            return Usage;
        }
        setMotion(state == QLatin1String("on"));
        return QStringLiteral("motion %1").arg(state);
    }
    if (verb == QLatin1String("garbage")) {
        // Defaults to 64 bytes; any explicit count must be between 1 and MostNoise.
        const std::optional<int> count =
            argument.isEmpty() ? std::optional<int>(64) : countOf(argument, 1, MostNoise);
        if (!count) {
            return Usage;
        }
        sendGarbage(*count);
        return QStringLiteral("sent %1 bytes of noise").arg(*count);
    }
    if (verb == QLatin1String("split")) {
        // Defaults to 300 ms; any explicit pause must be between 1 and 60000 ms.
        const std::optional<int> pause =
            argument.isEmpty() ? std::optional<int>(300) : countOf(argument, 1, 60000);
        if (!pause) {
            return Usage;
        }
        splitNext(*pause);
        return QStringLiteral("next message split");
    }
    // "stop" or "start" followed by an argument falls through to the bare-weight test and gets the
    // usage text.
    if ((verb == QLatin1String("stop") || verb == QLatin1String("start")) && argument.isEmpty()) {
        setSending(verb == QLatin1String("start"));
        return verb == QLatin1String("start") ? QStringLiteral("sending")
                                              : QStringLiteral("stopped");
    }
    if (verb == QLatin1String("interval")) {
        // From 1 ms to one hour.
        const std::optional<int> pace = countOf(argument, 1, 3600000);
        if (!pace) {
            return Usage;
        }
        setInterval(*pace);
        return QStringLiteral("interval %1 ms").arg(*pace);
    }
    if ((verb == QLatin1String("unplug") || verb == QLatin1String("plug")) && argument.isEmpty()) {
        return plugCommand(verb == QLatin1String("plug"));
    }
    // A bare weight, such as "12345" or "-20".
    if (words.size() == 1 && setWeight(words.at(0))) {
        return QStringLiteral("weight %1").arg(words.at(0));
    }
    return Usage;
}

} // namespace kv
