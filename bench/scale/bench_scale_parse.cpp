// Parse throughput of the scale poll's tick: one tick's worth of received
// characters (1 to 1000) parsed from an empty buffer, for a fixed-length
// model (RINSTROM) and for MAREL, with the diagnostics window hidden and shown.
#include "scale/scale_models.h"
#include "scale/scale_parser.h"
#include "scale_message_format.h"

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

// size characters ending in one complete message, preceded by unframed
// characters; shorter than a message: its first part only.
QByteArray received(const QString& model, qsizetype size)
{
    const QByteArray message =
        *ScaleMessageFormat(*FindScaleModel(model)).message(QStringLiteral("12345"), false);
    if (size <= message.size()) {
        return message.left(size);
    }
    return QByteArray(size - message.size(), 'x') + message;
}

void parse(benchmark::State& state, const QString& model, bool visible)
{
    ScaleProfile profile;
    profile.ModelName = model;
    ApplyModelToProfile(*FindScaleModel(model), profile);
    const QByteArray data = received(model, state.range(0));
    QStringList lines;
    for (auto _ : state) {
        ScaleReading reading;
        lines.clear();
        benchmark::DoNotOptimize(
            ScaleParser::ParseReceived(data, profile, reading, visible ? &lines : nullptr));
        benchmark::DoNotOptimize(reading.LatestWeight);
    }
    state.SetItemsProcessed(state.iterations());
}

void FixedLengthHidden(benchmark::State& state)
{
    parse(state, QStringLiteral("RINSTROM"), false);
}
void FixedLengthVisible(benchmark::State& state)
{
    parse(state, QStringLiteral("RINSTROM"), true);
}
void MarelHidden(benchmark::State& state)
{
    parse(state, QStringLiteral("MAREL"), false);
}
void MarelVisible(benchmark::State& state)
{
    parse(state, QStringLiteral("MAREL"), true);
}

} // namespace

BENCHMARK(FixedLengthHidden)->Arg(1)->Arg(11)->Arg(100)->Arg(500)->Arg(1000);
BENCHMARK(FixedLengthVisible)->Arg(1)->Arg(11)->Arg(100)->Arg(500)->Arg(1000);
BENCHMARK(MarelHidden)->Arg(1)->Arg(50)->Arg(100)->Arg(500)->Arg(1000);
BENCHMARK(MarelVisible)->Arg(1)->Arg(50)->Arg(100)->Arg(500)->Arg(1000);

BENCHMARK_MAIN();
