// A 50-page report printed to a PDF file at 600 dpi: four columns a row, as
// the ticket reports write them.
#include "bench_main.h"
#include "config/settings.h"
#include "reports/output_engine.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

static void PrintedJob50Pages(benchmark::State& state)
{
    // The folder that KELVAMORAN_PDF_DIR points to for this benchmark. The loop removes every file
    // found there after each job.
    QTemporaryDir folder;
    qputenv("KELVAMORAN_PDF_DIR", folder.path().toUtf8());
    kv::Settings.PrinterFontsize = 10;
    const int positions[] = {0, -12, 13, 21};
    std::array<QString, kv::MaxColumns> texts;
    qint64 bytes = 0;
    for (auto _ : state) {
        kv::OutputToPrinter = true;
        kv::OutputBegin(QStringLiteral("P"));
        kv::OutputLine(QStringLiteral("KELVAMORAN TRUCK REPORT From 01/03/2025  To 07/03/2025"));
        int row = 0;
        // Rows are written until the job is on page 50 or later and the vertical position has
        // passed 100 units above the page height.
        while (kv::PageNumber < 50 || kv::OutputY <= kv::PageHeight - 100) {
            ++row;
            texts[0] = QStringLiteral("TRK%1").arg(row, 4, 10, QLatin1Char('0'));
            texts[1] = QString::number(row * 37 % 40000);
            texts[2] = QStringLiteral("Kg");
            texts[3] = QStringLiteral("$ %1").arg(row * 1.25, 8, 'f', 2);
            kv::OutputColumns(texts, positions, 4);
        }
        kv::OutputEnd();
        // Listing and deleting the output happen outside the timing. bytes keeps the size of the
        // last file seen.
        state.PauseTiming();
        for (const QFileInfo& file : QDir(folder.path()).entryInfoList(QDir::Files)) {
            bytes = file.size();
            QFile::remove(file.absoluteFilePath());
        }
        state.ResumeTiming();
    }
    state.counters["pages"] = kv::PageNumber;
    state.counters["pdf_KiB"] = bytes / 1024.0;
    kvbench::ReportPeakMemory(state);
}
BENCHMARK(PrintedJob50Pages)->Unit(benchmark::kMillisecond)->MinTime(2.0);
