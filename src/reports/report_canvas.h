#pragma once

#include <QFont>
#include <QWidget>

namespace kv {

class ReportLabels;

// The scrolled surface of the on-screen report: paints the texts that fall in
// the exposed area, so a long report costs no control per line.
class ReportCanvas final : public QWidget
{
    Q_OBJECT
public:
    ReportCanvas(const ReportLabels& labels, const QFont& font, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ReportLabels& m_labels;
    QFont m_font;
};

} // namespace kv
