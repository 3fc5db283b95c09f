#pragma once

#include "page_canvas.h"
#include "report_screen.h"

#include <functional>
#include <memory>

namespace kv {

// Where the output engine's jobs go. The defaults are the installed printers
// (or PDF files) and the on-screen report window; tests install recorders.
struct OutputDevices
{
    // printerIndex: index into the installed printers, -1 for the default one.
    // jobKind names the job in a PDF file name ("Report", "Ticket", ...).
    std::function<std::unique_ptr<PageCanvas>(int printerIndex, const QString& jobKind)>
        openPrinter;
    std::function<std::unique_ptr<ReportScreen>()> openScreen;
};

const OutputDevices& CurrentOutputDevices();
// Installs devices; an empty member keeps the default one.
void SetOutputDevices(OutputDevices devices);
void RestoreDefaultOutputDevices();

} // namespace kv
