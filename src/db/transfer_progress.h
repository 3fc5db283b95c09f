#pragma once

#include <QString>
#include <functional>

namespace kv {

// How far a backup or restore has come, reported every few thousand rows.
struct TransferProgress
{
    QString table;
    int tableIndex = 0; // 0-based, of tableCount
    int tableCount = 1;
    qint64 rows = 0;
    // Rows (backup, the server's estimate) or file bytes (restore): done of total.
    qint64 done = 0;
    qint64 total = 0;
};

// Returns false to cancel.
using ProgressCallback = std::function<bool(const TransferProgress&)>;

} // namespace kv
