// End-to-end latency over a pseudo-terminal: from the moment the simulator's
// message for a new weight is written until the program's 200 ms poll has
// published it as the latest weight. Writes land at random points of the
// poll cycle; prints the distribution in milliseconds.
#include "scale/scale_input.h"
#include "scale/scale_models.h"
#include "scale_message_format.h"
#include "simulator_line.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kv;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const QString model = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("AND 4327");

    QString device;
    QString error;
    const std::unique_ptr<SimulatorLine> line = SimulatorLine::OpenPty(device, error);
    if (!line) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    const ScaleMessageFormat format(*FindScaleModel(model));
    ScaleInput input;
    input.cmScale().setDeviceOverride(device);
    input.SetUpScale(QStringLiteral("1"), QStringLiteral("9600"), model, 0);
    if (!input.tmScale().isActive()) {
        return 1;
    }

    std::vector<double> latencies;
    QElapsedTimer clock;
    for (int i = 0; i < samples; ++i) {
        // A random pause, so the writes fall anywhere in the poll cycle.
        clock.start();
        const int pause = QRandomGenerator::global()->bounded(200);
        while (!clock.hasExpired(pause)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const QString weight = QString::number(1000 + i);
        const QString expected = format.publishedWeight(weight);
        line->write(*format.message(weight, false));
        clock.start();
        while (input.LatestWeight() != expected && !clock.hasExpired(5000)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(200);
        }
        latencies.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) {
        return latencies.at(static_cast<size_t>(q * (latencies.size() - 1)));
    };
    double sum = 0;
    for (const double value : latencies) {
        sum += value;
    }
    std::printf(
        "model %s, %d samples, latency ms: min %.1f median %.1f mean %.1f p95 %.1f max %.1f\n",
        model.toLocal8Bit().constData(), samples, latencies.front(), at(0.5),
        sum / latencies.size(), at(0.95), latencies.back());
    return latencies.back() <= 400.0 ? 0 : 1;
}
