/*
 * Scales a form and all its descendants by screen height / 480. The factor is stored in
 * ScreenScale first, so it is set even when nothing is scaled.
 */
#include "screen_scale.h"

#include "core/rounding.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <vector>

namespace kv {

double ScreenScale = 1.0;

namespace {
struct Original
{
    QWidget* widget;
    QFont font;
    QRect geometry;
    bool ownFont;
};

QFont scaledFont(QFont font, double factor)
{
    // Pixel sizes are rounded with a floor of 1, point sizes scale fractionally, and a font with
    // neither is left as it is.
    if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(1, RoundHalfEven(font.pixelSize() * factor)));
    } else if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * factor);
    }
    return font;
}
} // namespace

void ScaleFormToScreen(QWidget& form)
{
    const QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : 480;
    // A 768-pixel screen gives 1.6. With no screen, 480 is assumed, giving 1.0 and no change.
    const double factor = screenHeight / 480.0;
    ScreenScale = factor;
    if (factor == 1.0) {
        return;
    }
    // Read everything first: a child that inherits its font must be scaled once, with its parent.
    std::vector<Original> originals{{&form, form.font(), form.geometry(), true}};
    for (QWidget* child : form.findChildren<QWidget*>()) {
        originals.push_back(
            {child, child->font(), child->geometry(), child->testAttribute(Qt::WA_SetFont)});
    }
    for (const Original& o : originals) {
        // Only widgets with their own font are scaled; the rest inherit a scaled font. The form
        // itself always counts as having its own font.
        if (o.ownFont) {
            o.widget->setFont(scaledFont(o.font, factor));
        }
        const QRect& g = o.geometry;
        // The form keeps its position and scales only its size. A child at (10, 20), 100x30,
        // becomes (16, 32), 160x48 at 1.6.
        const QPoint topLeft = o.widget == &form ? g.topLeft()
                                                 : QPoint(RoundHalfEven(g.x() * factor),
                                                          RoundHalfEven(g.y() * factor));
        o.widget->setGeometry(QRect(
            topLeft, QSize(RoundHalfEven(g.width() * factor), RoundHalfEven(g.height() * factor))));
    }
}

} // namespace kv
