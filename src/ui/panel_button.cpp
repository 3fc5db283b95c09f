/*
 * A QAbstractButton drawn as a raised or sunken bevelled panel in one colour, with lighter and
 * darker shades from shifted. Direct child widgets on its face move diagonally by the bevel width
 * while the button is down. m_childrenMoved records whether they are currently moved, so each
 * press moves them once and the release moves them back. Every mouse, key and focus event that can
 * change the down state calls syncFaceWithDownState after the base class has handled it. A nonzero
 * modal result makes a click close the enclosing QDialog with that result.
 */
#include "panel_button.h"

#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace kv {

namespace {
// Adds delta to each RGB channel and clamps it to 0..255; the result is opaque. For (200, 100,
// 30), +64 gives (255, 164, 94) and -64 gives (136, 36, 0).
QColor shifted(const QColor& color, int delta)
{
    const QColor rgb = color.toRgb();
    auto clamp = [delta](int component) { return std::clamp(component + delta, 0, 255); };
    return QColor(clamp(rgb.red()), clamp(rgb.green()), clamp(rgb.blue()));
}
} // namespace

TPanelButton::TPanelButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    resize(140, 80);
    setColor(palette().color(QPalette::Button));
    connect(this, &QAbstractButton::clicked, this, &TPanelButton::finishClick);
}

void TPanelButton::setBevelWidth(int width)
{
    if (width == m_bevelWidth) {
        return;
    }
    // While the button is down, the children are moved by the difference so they stay offset by
    // the new width. Going from 2 to 5 moves them 3 more, and the release then moves them back 5
    // to where they rest.
    if (m_childrenMoved) {
        const int delta = width - m_bevelWidth;
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            child->move(child->pos() + QPoint(delta, delta));
        }
    }
    m_bevelWidth = width;
    update();
}

void TPanelButton::setCaptionAlignment(Qt::Alignment alignment)
{
    // Only the horizontal bits are kept; paintEvent always adds vertical centring.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void TPanelButton::setColor(const QColor& color)
{
    m_color = color.toRgb();
    m_light = shifted(m_color, 64);
    m_dark = shifted(m_color, -64);
    update();
}

// The child is not reparented, and only direct children move with the face.
void TPanelButton::adoptChild(QWidget* child)
{
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TPanelButton::syncFaceWithDownState()
{
    const bool down = isDown();
    // Repeated events in the same state do nothing. Dragging off the pressed button makes isDown
    // false and moves the children back; dragging back on moves them again.
    if (down == m_childrenMoved) {
        return;
    }
    const int step = down ? m_bevelWidth : -m_bevelWidth;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->move(child->pos() + QPoint(step, step));
    }
    m_childrenMoved = down;
    update();
}

void TPanelButton::finishClick()
{
    // A modal result of 0 means a click does not close anything. A window that is not a QDialog is
    // also left alone.
    if (m_modalResult == 0) {
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(window())) {
        // The result is set at once, while done is queued so that every slot connected to clicked
        // runs first.
        dialog->setResult(m_modalResult);
        // Closes once the click handlers have run, as a modal result does.
        QMetaObject::invokeMethod(
            dialog, [dialog, result = m_modalResult] { dialog->done(result); },
            Qt::QueuedConnection);
    }
}

void TPanelButton::mousePressEvent(QMouseEvent* event)
{
    QAbstractButton::mousePressEvent(event);
    syncFaceWithDownState();
}

void TPanelButton::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractButton::mouseMoveEvent(event);
    syncFaceWithDownState();
}

void TPanelButton::mouseReleaseEvent(QMouseEvent* event)
{
    QAbstractButton::mouseReleaseEvent(event);
    syncFaceWithDownState();
}

void TPanelButton::keyPressEvent(QKeyEvent* event)
{
    QAbstractButton::keyPressEvent(event);
    syncFaceWithDownState();
}

void TPanelButton::keyReleaseEvent(QKeyEvent* event)
{
    QAbstractButton::keyReleaseEvent(event);
    syncFaceWithDownState();
}

void TPanelButton::focusOutEvent(QFocusEvent* event)
{
    // The base handler may release the button when focus leaves, so the face is synced afterwards.
    QAbstractButton::focusOutEvent(event);
    syncFaceWithDownState();
}

void TPanelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, m_color);

    // At least one ring is drawn even when the bevel width is 0.
    const int bevel = std::max(1, m_bevelWidth);
    // When down, a black outer frame is drawn, then the rings one pixel further in with the shades
    // swapped, dark above and left. When up, the rings start at the edge with light above and
    // left.
    if (isDown()) {
        painter.setPen(Qt::black);
        painter.drawRect(all.adjusted(0, 0, -1, -1));
        for (int i = 1; i <= bevel; ++i) {
            const QRect r = all.adjusted(i, i, -i - 1, -i - 1);
            painter.setPen(m_dark);
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(m_light);
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
        }
    } else {
        for (int i = 0; i < bevel; ++i) {
            const QRect r = all.adjusted(i, i, -i - 1, -i - 1);
            painter.setPen(m_light);
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(m_dark);
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
        }
    }

    // The face is the area inside the rings plus one pixel. A 140x80 button with bevel 2 has its
    // face at (3, 3), 134x74 in size.
    const QRect face = all.adjusted(bevel + 1, bevel + 1, -bevel - 1, -bevel - 1);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = face.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }

    QRect textRect = face;
    // The raised caption is drawn up and left by m_bevelWidth, so it drops into the face position
    // on press, as the children do. A width of 0 gives no shift.
    if (!isDown()) {
        textRect.translate(-m_bevelWidth, -m_bevelWidth);
    }
    const int flags =
        static_cast<int>(m_alignment | Qt::AlignVCenter) | Qt::TextShowMnemonic | Qt::TextWordWrap;
    painter.setFont(font());
    if (isEnabled()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(textRect, flags, text());
    } else {
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(textRect.translated(1, 1), flags, text());
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawText(textRect, flags, text());
    }
}

} // namespace kv
