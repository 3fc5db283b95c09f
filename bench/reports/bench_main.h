#pragma once

#include <benchmark/benchmark.h>

namespace kvbench {

// Peak resident memory of the process so far, in MiB.
double PeakMemoryMiB();

// Reports the peak memory of the run and its growth over the start of the process.
void ReportPeakMemory(benchmark::State& state);

} // namespace kvbench
