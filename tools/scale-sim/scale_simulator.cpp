#include "scale_simulator.h"

#include "simulator_line.h"

#include <QRandomGenerator>

namespace kv {

namespace {
constexpr char ENQ = 5, ACK = 6, DC1 = 17;
} // namespace

ScaleSimulator::ScaleSimulator(const ScaleModel& model, SimulatorLine& line, QObject* parent)
    : QObject(parent), m_model(model), m_format(model), m_line(line)
{
    // CAS PD-1 speaks only when polled.
    m_pollDriven = model.PollChars.has_value();
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &ScaleSimulator::tick);
    connect(&m_line, &SimulatorLine::received, this, &ScaleSimulator::received);
    m_timer.start();
}

void ScaleSimulator::setInterval(int milliseconds)
{
    m_timer.setInterval(std::max(milliseconds, 1));
}

bool ScaleSimulator::setWeight(const QString& weight)
{
    if (!m_format.message(weight, false)) {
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
    m_replayChunk = std::max(chunk, 1);
    m_replayLoop = loop;
}

void ScaleSimulator::tick()
{
    if (!m_sending) {
        return;
    }
    if (!m_capture.isEmpty()) {
        if (m_replayAt >= m_capture.size()) {
            if (!m_replayLoop) {
                return;
            }
            m_replayAt = 0;
        }
        m_line.write(m_capture.mid(m_replayAt, m_replayChunk));
        m_replayAt += m_replayChunk;
        if (m_replayAt >= m_capture.size() && !m_replayLoop) {
            emit finishedReplay();
        }
        return;
    }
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
        const qsizetype half = message->size() / 2;
        m_line.write(message->left(half));
        QTimer::singleShot(m_splitPause, this,
                           [this, rest = message->mid(half)] { m_line.write(rest); });
        m_splitPause = 0;
        return;
    }
    m_line.write(*message);
}

void ScaleSimulator::received(const QByteArray& bytes)
{
    if (!m_pollDriven || !m_sending || !m_capture.isEmpty()) {
        return;
    }
    for (const char byte : bytes) {
        if (byte == ENQ) {
            m_line.write(QByteArray(1, ACK));
        } else if (byte == DC1) {
            sendMessage();
        }
    }
}

QString ScaleSimulator::command(const QString& line)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return {};
    }
    const QString verb = words.at(0).toLower();
    const QString argument = words.size() > 1 ? words.at(1) : QString();
    bool numeric = false;
    argument.toInt(&numeric);
    if (verb == QLatin1String("weight") || verb == QLatin1String("w")) {
        return setWeight(argument) ? QStringLiteral("weight %1").arg(argument)
                                   : QStringLiteral("weight does not fit the %1 field of %2")
                                         .arg(m_format.weightWidth())
                                         .arg(m_model.Name);
    }
    if (verb == QLatin1String("motion")) {
        setMotion(argument.toLower() != QLatin1String("off"));
        return QStringLiteral("motion %1")
            .arg(m_motion ? QStringLiteral("on") : QStringLiteral("off"));
    }
    if (verb == QLatin1String("garbage")) {
        const int count = numeric ? argument.toInt() : 64;
        sendGarbage(count);
        return QStringLiteral("sent %1 bytes of noise").arg(count);
    }
    if (verb == QLatin1String("split")) {
        splitNext(numeric ? argument.toInt() : 300);
        return QStringLiteral("next message split");
    }
    if (verb == QLatin1String("stop")) {
        setSending(false);
        return QStringLiteral("stopped");
    }
    if (verb == QLatin1String("start")) {
        setSending(true);
        return QStringLiteral("sending");
    }
    if (verb == QLatin1String("interval") && numeric) {
        setInterval(argument.toInt());
        return QStringLiteral("interval %1 ms").arg(argument);
    }
    // A bare weight, such as "12345" or "-20".
    if (words.size() == 1 && setWeight(words.at(0))) {
        return QStringLiteral("weight %1").arg(words.at(0));
    }
    return QStringLiteral("unknown command: %1").arg(line.trimmed());
}

} // namespace kv
