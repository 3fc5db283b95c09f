#pragma once

#include "report_labels.h"
#include "report_screen.h"

#include <QAbstractSlider>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <functional>

class QPushButton;
class QScrollArea;

namespace kv {

class ReportCanvas;

// "Onscreen Report": the texts of a screen job on a cream, scrolling window.
// Double click closes it; the wheel scrolls by pages, the arrow keys by lines.
class TfmReportForm final : public QDialog, public ReportScreen
{
    Q_OBJECT
public:
    explicit TfmReportForm(QWidget* parent = nullptr);

    void DisplayInfo(int x, int y, const QColor& colour, const QString& text,
                     const QString& alignment) override;
    int fontPixelsPerInch() const override;
    void showModal() override;

    // Offers the report as files: "Save as CSV" and "Save as PDF" appear for
    // the actions given and run them when clicked.
    void setSaveActions(std::function<void()> saveCsv, std::function<void()> savePdf);

    int labelCount() const { return m_labels.count(); }
    // number counts from 1.
    const ReportLabel& label(int number) const { return m_labels.label(number); }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    ReportCanvas* canvas() const { return m_canvas; }

    static constexpr int ScrollIncrement = 66;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scroll(QAbstractSlider::SliderAction action);
    void fitCanvas();

    QFont m_labelFont;
    QFontMetrics m_labelMetrics;
    ReportLabels m_labels;
    QScrollArea* m_scrollArea = nullptr;
    ReportCanvas* m_canvas = nullptr;
    QWidget* m_saveBar = nullptr;
    QPushButton* m_btSaveCsv = nullptr;
    QPushButton* m_btSavePdf = nullptr;
    std::function<void()> m_saveCsv;
    std::function<void()> m_savePdf;
};

} // namespace kv
