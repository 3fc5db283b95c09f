// Counter sales at the speed of the counter:
//   CashPayment10Lines/history/indexed  one cash payment of ten lines: rows written,
//                                      receipt printed to a PDF file, number stored;
//                                      over an empty sales history and a year of it
//   PaymentBehindHistory               the same payment from a workstation whose
//                                      number is 33,333 receipts behind the database
//   HotkeyWindowOpen                   the hotkey window built, shown and filled,
//                                      with 1,000 items and 27 keys in two categories
// The database "kvbench_sales" is made afresh on each run.
//   KELVAMORAN_BENCH_PGHOST/PORT/USER/PASSWORD (else the KELVAMORAN_TEST_PG* ones)
#include "bench_server.h"
#include "config/settings.h"
#include "db/database.h"
#include "db/schema.h"
#include "sales/hotkey_select_window.h"
#include "sales/hotkey_table.h"
#include "sales/sale_lines.h"
#include "sales/sale_payment.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// 1,000 items with three prices each; keys 1..27 of categories 1 and 2 hold items.
std::unique_ptr<kv::Database> prepareShop()
{
    const QString name = QStringLiteral("kvbench_sales");
    kvbench::RecreateDatabase(name);
    auto db = std::make_unique<kv::Database>(QStringLiteral("bench_sales"));
    db->open(kvbench::BenchServer(name));
    kv::CreateSchema(*db);
    db->execute(QStringLiteral(
        R"(INSERT INTO "Items" ("Name", "Price 1 Desc", "Price 1 Price", "Price 2 Desc",
               "Price 2 Price", "Price 3 Desc", "Price 3 Price")
           SELECT 'Item ' || lpad(n::text, 4, '0'), 'Bag', (n % 50 + 1)::text || '.50',
                  'Trailer', (n % 80 + 10)::text, 'Ute', (n % 30 + 5)::text || '.25'
           FROM generate_series(1, 1000) AS n)"));
    kv::HotkeyTable keys(*db);
    for (int category = 1; category <= 2; ++category) {
        for (int key = 1; key <= kv::HotkeyTable::KeyCount; ++key) {
            keys.assign(
                key, category,
                QStringLiteral("Item %1").arg(category * 100 + key, 4, 10, QLatin1Char('0')),
                QString::number(key * 40000));
        }
    }
    return db;
}

kv::Database& shop()
{
    static std::unique_ptr<kv::Database> db = prepareShop();
    return *db;
}

// A year of counter sales (about 100 receipts a day of three lines) already
// recorded; returns the first receipt number after them.
QString recordHistory(kv::Database& db, int rows)
{
    db.execute(QStringLiteral(R"(DELETE FROM "Itemtransactions")"));
    if (rows == 0) {
        return QStringLiteral("0000000001");
    }
    db.execute(QStringLiteral(
                   R"(INSERT INTO "Itemtransactions" ("Date", "Time", "Item", "Price", "Tax",
                          "Paytype", "Pricetype", "Receiptno")
                      SELECT to_char(date '2025-01-01' + n / 300, 'YYYYMMDD'), '10:00:00',
                             'Item 0001', '5.50', '0.50', 'CASH', 'Bag',
                             lpad((n / 3 + 1)::text, 10, '0')
                      FROM generate_series(0, CAST(? AS integer) - 1) AS n)"),
               {rows});
    return QStringLiteral("%1").arg((rows - 1) / 3 + 2, 10, 10, QLatin1Char('0'));
}

kv::PaymentRequest tenLineCashSale()
{
    kv::PaymentRequest request;
    request.paymentType = QStringLiteral("CASH");
    std::vector<kv::ReceiptLine> lines;
    for (int i = 1; i <= 10; ++i) {
        lines.push_back({QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0')),
                         QStringLiteral("Bag"), QStringLiteral("%1.50").arg(i)});
    }
    request.invoice = kv::MakeSaleInvoice(lines, QStringLiteral("60.00"));
    request.tendered = QStringLiteral("100.00");
    request.change = QStringLiteral("40.00");
    return request;
}

void CashPayment10Lines(benchmark::State& state)
{
    kv::Database& db = shop();
    const QString next = recordHistory(db, static_cast<int>(state.range(0)));
    // With an index on the receipt numbers, as the schema could give them.
    db.execute(
        state.range(1) != 0
            ? QStringLiteral(
                  R"(CREATE INDEX IF NOT EXISTS bench_receiptno ON "Itemtransactions" ("Receiptno"))")
            : QStringLiteral("DROP INDEX IF EXISTS bench_receiptno"));
    db.execute(QStringLiteral(R"(ANALYZE "Itemtransactions")"));
    QTemporaryDir folder;
    qputenv("KELVAMORAN_PDF_DIR", folder.filePath(QStringLiteral("pdf")).toUtf8());
    qputenv("KELVAMORAN_SETTINGS", folder.filePath(QStringLiteral("settings.json")).toUtf8());
    kv::Settings.CustomerName = QStringLiteral("Kelvamoran Recycling");
    kv::Settings.HeaderLine[0] = QStringLiteral("12 Tip Road");
    kv::Settings.FooterLine[0] = QStringLiteral("Thank you");
    kv::Settings.CurrentReceiptNo = next;
    const kv::PaymentRequest request = tenLineCashSale();
    for (auto _ : state) {
        benchmark::DoNotOptimize(kv::SalePayment(db, kv::Settings).pay(request));
    }
    state.counters["receipts"] = static_cast<double>(
        QDir(folder.filePath(QStringLiteral("pdf"))).entryList(QDir::Files).size());
}
BENCHMARK(CashPayment10Lines)
    ->ArgNames({"history", "indexed"})
    ->Args({0, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void PaymentBehindHistory(benchmark::State& state)
{
    kv::Database& db = shop();
    recordHistory(db, 100000);
    db.execute(QStringLiteral("DROP INDEX IF EXISTS bench_receiptno"));
    QTemporaryDir folder;
    qputenv("KELVAMORAN_PDF_DIR", folder.filePath(QStringLiteral("pdf")).toUtf8());
    qputenv("KELVAMORAN_SETTINGS", folder.filePath(QStringLiteral("settings.json")).toUtf8());
    const kv::PaymentRequest request = tenLineCashSale();
    for (auto _ : state) {
        kv::Settings.CurrentReceiptNo = QStringLiteral("0000000001");
        benchmark::DoNotOptimize(kv::SalePayment(db, kv::Settings).pay(request));
    }
}
BENCHMARK(PaymentBehindHistory)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void HotkeyWindowOpen(benchmark::State& state)
{
    kv::Database& db = shop();
    kv::SaleLineTable sale;
    for (auto _ : state) {
        kv::TfmHotkeySelect window(db, sale);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.grab());
    }
}
BENCHMARK(HotkeyWindowOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
