#pragma once

#include "report_labels.h"
#include "report_screen.h"

#include <QAbstractSlider>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>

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
};

} // namespace kv
