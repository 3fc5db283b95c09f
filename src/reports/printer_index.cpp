#include "printer_index.h"

#include <QPrinterInfo>

namespace kv {

int PrinterIndexOf(const QString& name)
{
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    return static_cast<int>(printers.indexOf(name));
}

} // namespace kv
