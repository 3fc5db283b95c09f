#pragma once

#include <QAbstractButton>
#include <QColor>

namespace kv {

// A large bevelled push button that can carry other controls on its face.
// Children move by BevelWidth while it is down. One press acts once.
class TPanelButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TPanelButton(QWidget* parent = nullptr);

    int bevelWidth() const { return m_bevelWidth; }
    void setBevelWidth(int width);
    Qt::Alignment captionAlignment() const { return m_alignment; }
    void setCaptionAlignment(Qt::Alignment alignment);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor lightShade() const { return m_light; }
    QColor darkShade() const { return m_dark; }
    int modalResult() const { return m_modalResult; }
    void setModalResult(int result) { m_modalResult = result; }

    // Makes presses on a face control press the button instead.
    void adoptChild(QWidget* child);

    QSize sizeHint() const override { return {140, 80}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void syncFaceWithDownState();
    void finishClick();

    int m_bevelWidth = 1;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    QColor m_color;
    QColor m_light;
    QColor m_dark;
    int m_modalResult = 0;
    bool m_childrenMoved = false;
};

} // namespace kv
