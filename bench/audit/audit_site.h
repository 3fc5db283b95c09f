#pragma once

#include <QString>
#include <functional>

namespace kv {
class Database;
}

namespace kvbench {

// Opens the benchmark database name with exactly size audit events, making it
// anew and filling it with fill (timed, said on standard error) when it holds
// any other number, so the events are made once and kept between runs.
void OpenAuditSite(kv::Database& db, const QString& name, qint64 size,
                   const std::function<void(kv::Database&, qint64)>& fill);

} // namespace kvbench
