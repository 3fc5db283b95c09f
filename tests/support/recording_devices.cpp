/*
 * Replaces the test platform's printer and screen devices with recorders for as long as a
 * RecordingDevices object lives. Each time the code under test asks for a device, a new log is
 * appended to printJobs or screenJobs, and the returned canvas or screen writes into that shared
 * log. The test can therefore read what was drawn after the device itself is gone. The destructor
 * clears both hooks.
 */
#include "support/recording_devices.h"

#include "support/scripted_platform.h"

namespace kvtest {

namespace {

class RecordingCanvas final : public kv::PageCanvas
{
public:
    RecordingCanvas(std::shared_ptr<PrintLog> log, RecordingPage page)
        : m_log(std::move(log)), m_page(page)
    {}

    void setOrientation(kv::PageOrientation orientation) override
    {
        m_log->orientation = orientation;
    }
    int pageWidth() const override { return m_page.width; }
    int pageHeight() const override { return m_page.height; }
    int pixelsPerInch() const override { return m_page.pixelsPerInch; }
    void beginDocument() override
    {
        m_log->begun = true;
        // beginDocument sets the count to 1 and newPage increments it, so drawn texts carry page
        // numbers that start at 1.
        m_log->pages = 1;
    }
    void setFont(const kv::PrintFont& font) override { m_font = font; }
    int textWidth(const QString& text) const override
    {
        // A fixed metric of 4 pixels per character per point. For example, "abc" at size 10 is 3 *
        // 10 * 4 = 120 pixels.
        return static_cast<int>(text.size()) * m_font.size * 4;
    }
    void drawText(int x, int y, const QString& text) override
    {
        // Each text records the current page and the font that was set when it was drawn.
        m_log->texts.push_back({m_log->pages, x, y, text, m_font});
    }
    // Images are accepted and not recorded.
    void drawImage(int, int, const QImage&) override {}
    void newPage() override { ++m_log->pages; }
    void endDocument() override { m_log->ended = true; }

private:
    // Shared with RecordingDevices::printJobs, so the log outlives the canvas.
    std::shared_ptr<PrintLog> m_log;
    RecordingPage m_page;
    kv::PrintFont m_font;
};

class RecordingScreen final : public kv::ReportScreen
{
public:
    RecordingScreen(std::shared_ptr<ScreenLog> log, int pixelsPerInch)
        : m_log(std::move(log)), m_pixelsPerInch(pixelsPerInch)
    {}

    void DisplayInfo(int x, int y, const QColor&, const QString& text,
                     const QString& alignment) override
    {
        m_log->texts.push_back({x, y, text, alignment});
    }
    int fontPixelsPerInch() const override { return m_pixelsPerInch; }
    // Counts how many times the report was shown.
    void showModal() override { ++m_log->shown; }

private:
    std::shared_ptr<ScreenLog> m_log;
    int m_pixelsPerInch;
};

} // namespace

std::vector<DrawnText> PrintLog::find(const QString& text) const
{
    std::vector<DrawnText> found;
    for (const DrawnText& drawn : texts) {
        if (drawn.text == text) {
            found.push_back(drawn);
        }
    }
    return found;
}

RecordingDevices::RecordingDevices()
{
    ScriptedPlatform& platform = TestPlatform();
    // The hook captures this, so it must be cleared before the object is destroyed, which the
    // destructor does.
    platform.printerDevice = [this](int printerIndex,
                                    const QString& jobKind) -> std::unique_ptr<kv::PageCanvas> {
        auto log = std::make_shared<PrintLog>();
        log->printerIndex = printerIndex;
        log->jobKind = jobKind;
        printJobs.push_back(log);
        // page is copied when a job starts, so changing it afterwards affects only later jobs.
        return std::make_unique<RecordingCanvas>(log, page);
    };
    platform.screenDevice = [this]() -> std::unique_ptr<kv::ReportScreen> {
        auto log = std::make_shared<ScreenLog>();
        screenJobs.push_back(log);
        // screenPixelsPerInch is likewise read when each screen job starts.
        return std::make_unique<RecordingScreen>(log, screenPixelsPerInch);
    };
}

RecordingDevices::~RecordingDevices()
{
    // The real devices again, for the rest of the test.
    ScriptedPlatform& platform = TestPlatform();
    platform.printerDevice = nullptr;
    platform.screenDevice = nullptr;
}

} // namespace kvtest
