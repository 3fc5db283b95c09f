// What one "OK" in the password window costs the operator, and a guesser:
// a hash when a password is set, a check when one is typed.

#include "access/password_hash.h"

#include <benchmark/benchmark.h>

namespace {

void HashOnePassword(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(kv::HashPassword(QStringLiteral("Gate42")));
    }
}
BENCHMARK(HashOnePassword)->Unit(benchmark::kMillisecond)->UseRealTime();

void CheckOnePassword(benchmark::State& state)
{
    const QString stored = kv::HashPassword(QStringLiteral("Gate42"));
    const bool right = state.range(0) != 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kv::PasswordMatches(stored, right ? QStringLiteral("Gate42")
                                                                   : QStringLiteral("gate42")));
    }
}
BENCHMARK(CheckOnePassword)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
