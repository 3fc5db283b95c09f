#pragma once

#include "reports/page_canvas.h"
#include "reports/report_screen.h"

#include <QColor>
#include <QString>
#include <memory>
#include <vector>

namespace kvtest {

// What a recorded printer job drew, in printer pixels.
struct DrawnText
{
    int page;
    int x;
    int y;
    QString text;
    kv::PrintFont font;
};

struct PrintLog
{
    int printerIndex = -2;
    QString jobKind;
    kv::PageOrientation orientation = kv::PageOrientation::Portrait;
    bool begun = false;
    bool ended = false;
    int pages = 0;
    std::vector<DrawnText> texts;

    // The texts whose text equals text, in drawing order.
    std::vector<DrawnText> find(const QString& text) const;
};

struct ScreenText
{
    int x;
    int y;
    QString text;
    QString alignment;
};

struct ScreenLog
{
    std::vector<ScreenText> texts;
    int shown = 0;
};

// Page geometry of the recording printer. Text is 4 pixels wide per character
// and point, so widths are easy to state.
struct RecordingPage
{
    int width = 4800;
    int height = 6600;
    int pixelsPerInch = 600;
};

// Makes the test platform's devices record for the lifetime of the object;
// each job starts a new log.
class RecordingDevices
{
public:
    RecordingDevices();
    ~RecordingDevices();
    RecordingDevices(const RecordingDevices&) = delete;
    RecordingDevices& operator=(const RecordingDevices&) = delete;

    RecordingPage page;
    int screenPixelsPerInch = 96;

    // Logs of the jobs so far, oldest first.
    std::vector<std::shared_ptr<PrintLog>> printJobs;
    std::vector<std::shared_ptr<ScreenLog>> screenJobs;

    PrintLog& lastPrintJob() const { return *printJobs.back(); }
    ScreenLog& lastScreenJob() const { return *screenJobs.back(); }
};

} // namespace kvtest
