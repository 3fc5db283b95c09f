#pragma once

#include "scale_message_format.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

namespace kv {

class SimulatorLine;

// Emulates a scale indicator of one catalogue model on a line: sends its
// framed message at an interval with a weight that can change while it runs,
// answers the CAS PD-1 poll, or replays a capture of received bytes.
class ScaleSimulator final : public QObject
{
    Q_OBJECT
public:
    ScaleSimulator(const ScaleModel& model, SimulatorLine& line, QObject* parent = nullptr);

    void setInterval(int milliseconds);
    // False when the weight does not fit the model's weight field.
    bool setWeight(const QString& weight);
    void setMotion(bool on) { m_motion = on; }
    void setSending(bool on);
    // Sends count bytes of binary noise at once.
    void sendGarbage(int count);
    // The next message goes out in two writes, pause milliseconds apart.
    void splitNext(int pause) { m_splitPause = pause; }
    // Sends the capture chunk bytes per interval instead of messages.
    void startReplay(const QByteArray& capture, int chunk, bool loop);

    // One command line from standard input; the reply for the operator.
    QString command(const QString& line);

    const QString& weight() const { return m_weight; }
    bool pollDriven() const { return m_pollDriven; }

signals:
    void finishedReplay();

private:
    void tick();
    void sendMessage();
    void received(const QByteArray& bytes);
    QString plugCommand(bool plugIn);

    const ScaleModel& m_model;
    ScaleMessageFormat m_format;
    SimulatorLine& m_line;
    QTimer m_timer;
    QString m_weight = QStringLiteral("0");
    bool m_motion = false;
    bool m_sending = true;
    bool m_pollDriven = false;
    int m_splitPause = 0;
    QByteArray m_capture;
    qsizetype m_replayAt = 0;
    int m_replayChunk = 0;
    bool m_replayLoop = false;
};

} // namespace kv
