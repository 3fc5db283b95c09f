/*
 * Keeps one process-wide set of output devices, built from the defaults on first use.
 * SetOutputDevices replaces it and fills any empty member from a fresh default, and
 * RestoreDefaultOutputDevices puts the defaults back.
 */
#include "output_devices.h"

#include "print_destination.h"
#include "printer_canvas.h"
#include "report_form.h"

namespace kv {

namespace {

OutputDevices defaultDevices()
{
    return {[](int printerIndex, const QString& jobKind) -> std::unique_ptr<PageCanvas> {
                return std::make_unique<PrinterCanvas>(
                    ChoosePrintDestination(printerIndex, jobKind, CurrentPrintEnvironment()));
            },
            []() -> std::unique_ptr<ReportScreen> { return std::make_unique<TfmReportForm>(); }};
}

OutputDevices& installed()
{
    static OutputDevices devices = defaultDevices();
    return devices;
}

} // namespace

const OutputDevices& CurrentOutputDevices()
{
    return installed();
}

void SetOutputDevices(OutputDevices devices)
{
    const OutputDevices defaults = defaultDevices();
    // A caller that sets only openScreen still gets the default printer.
    installed() = {devices.openPrinter ? std::move(devices.openPrinter) : defaults.openPrinter,
                   devices.openScreen ? std::move(devices.openScreen) : defaults.openScreen};
}

void RestoreDefaultOutputDevices()
{
    installed() = defaultDevices();
}

} // namespace kv
