#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>
#include <array>

namespace kv {

// A panel shading from BeginColor on the left to EndColor on the right in 255 bands.
class TgradientPanel final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int BandCount = 255;

    explicit TgradientPanel(QWidget* parent = nullptr);

    QColor beginColor() const { return m_beginColor; }
    QColor endColor() const { return m_endColor; }
    QString caption() const { return m_caption; }
    void setBeginColor(const QColor& color);
    void setEndColor(const QColor& color);
    void setCaption(const QString& caption);

    // The colour of each band and the columns a band covers in a panel of the given width.
    static std::array<QColor, BandCount> bandColors(const QColor& begin, const QColor& end);
    static QRect bandRect(int band, int width, int height);

    QSize sizeHint() const override { return {377, 121}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_beginColor;
    QColor m_endColor{192, 192, 192};
    QString m_caption;
};

} // namespace kv
