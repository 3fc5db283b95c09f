#pragma once

#include <QString>

namespace kv {

// Printer of reports and tickets: an index into the installed printers, -1 for the default.
inline int PrinterIndex = -1;

// Index of the first of the platform's printers named exactly name; -1 when none is.
int PrinterIndexOf(const QString& name);

} // namespace kv
