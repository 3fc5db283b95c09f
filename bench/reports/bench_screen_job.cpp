// A 5,000-line on-screen report of three columns: from the first line to the
// window painted on the screen.
#include "bench_main.h"
#include "reports/output_engine.h"
#include "reports/report_form.h"

#include <QApplication>
#include <QTimer>

static void ScreenJob5000Lines(benchmark::State& state)
{
    const int positions[] = {0, -12, 21};
    std::array<QString, kv::MaxColumns> texts;
    int labels = 0;
    for (auto _ : state) {
        kv::OutputToPrinter = false;
        kv::OutputToScreen = true;
        kv::OutputBegin(QStringLiteral("P"));
        for (int row = 1; row <= 5000; ++row) {
            texts[0] = QStringLiteral("TRK%1").arg(row, 4, 10, QLatin1Char('0'));
            texts[1] = QString::number(row * 37 % 40000);
            texts[2] = QStringLiteral("$ %1").arg(row * 1.25, 8, 'f', 2);
            kv::OutputColumns(texts, positions, 3);
        }
        // Paint the window once it is up, then close it as the operator would.
        QTimer::singleShot(0, [&labels] {
            auto* form = qobject_cast<kv::TfmReportForm*>(QApplication::activeModalWidget());
            if (form != nullptr) {
                labels = form->labelCount();
                form->grab();
                form->close();
            }
        });
        kv::OutputEnd();
    }
    state.counters["labels"] = labels;
    kvbench::ReportPeakMemory(state);
}
BENCHMARK(ScreenJob5000Lines)->Unit(benchmark::kMillisecond)->MinTime(2.0);
