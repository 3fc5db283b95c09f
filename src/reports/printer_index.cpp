/*
 * Looks up a printer name in the current platform's printer list.
 */
#include "printer_index.h"

#include "platform.h"

namespace kv {

int PrinterIndexOf(const QString& name)
{
    const QStringList printers = CurrentPlatform().printerNames();
    return static_cast<int>(printers.indexOf(name));
}

} // namespace kv
