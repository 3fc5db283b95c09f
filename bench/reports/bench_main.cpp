// Benchmarks run under a QApplication, offscreen unless told otherwise.
#include "bench_main.h"

#include <QApplication>
#include <sys/resource.h>

namespace kvbench {

namespace {
// Set in main once the QApplication exists, so the growth figure leaves out Qt's start-up memory.
double startPeak = 0;
}

double PeakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB.
    return usage.ru_maxrss / 1024.0;
}

void ReportPeakMemory(benchmark::State& state)
{
    state.counters["peak_MiB"] = PeakMemoryMiB();
    state.counters["peak_growth_MiB"] = PeakMemoryMiB() - startPeak;
}

} // namespace kvbench

int main(int argc, char** argv)
{
    // The offscreen platform is used only when QT_QPA_PLATFORM is unset or empty, so a platform
    // the caller sets is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    kvbench::startPeak = kvbench::PeakMemoryMiB();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
