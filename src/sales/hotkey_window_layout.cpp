#include "hotkey_window_layout.h"

#include "category_buttons.h"
#include "hotkey_grid.h"
#include "ui/screen_scale.h"

#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace kv {

QString LiteralCaption(const QString& caption)
{
    QString shown = caption;
    return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

namespace {

// The assignment grid, the wider one: three keys of 213 from x = 1, and a pixel after.
constexpr double WidestGridDesignWidth = 641.0;
// Room left for the borders a window manager draws around a window.
constexpr int FrameAllowance = 16;

} // namespace

double HotkeyScale(const QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return ScreenScale;
    }
    return std::min(ScreenScale,
                    (screen->availableGeometry().width() - FrameAllowance) / WidestGridDesignWidth);
}

void LayOutHotkeyWindow(QDialog& window, HotkeyGrid& keys, CategoryButtons& categories,
                        std::initializer_list<HotkeyRowButton> rowButtons, double pointSize)
{
    const double scale = keys.scale();
    QFont large(QStringLiteral("Arial"));
    large.setPointSizeF(pointSize * scale);
    large.setBold(true);
    // The keys fill the width of the screen; the buttons take the rows below
    // them: the categories five to a row, each two columns wide, so a caption
    // has room on a 4:3 or a 5:4 screen.
    constexpr int PerRow = CategoryButtons::Count / 2;
    auto* buttons = new QGridLayout;
    for (int i = 1; i <= CategoryButtons::Count; ++i) {
        buttons->addWidget(&categories.button(i), (i - 1) / PerRow, ((i - 1) % PerRow) * 2, 1, 2);
    }
    buttons->addWidget(&categories.btSet(), 2, 0, 1, 2);
    for (const HotkeyRowButton& row : rowButtons) {
        buttons->addWidget(row.button, 2, row.column, 1, 2);
    }
    for (QPushButton* button : window.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        button->setFont(large);
        button->setMinimumHeight(static_cast<int>(36 * scale));
        button->setAutoDefault(false);
        // A long caption must not push the window past the screen's edge.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(&keys, 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addLayout(buttons);
    layout->addStretch(1);
    // As wide as the keys, not as the form scaled from its design size.
    window.adjustSize();
}

} // namespace kv
