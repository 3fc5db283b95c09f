#include "hotkey_window_layout.h"

#include "category_buttons.h"
#include "hotkey_grid.h"
#include "ui/screen_scale.h"

#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

void LayOutHotkeyWindow(QDialog& window, HotkeyGrid& keys, CategoryButtons& categories,
                        std::initializer_list<HotkeyRowButton> rowButtons, double pointSize)
{
    QFont large(QStringLiteral("Arial"));
    large.setPointSizeF(pointSize * ScreenScale);
    large.setBold(true);
    // The keys fill the width of the screen; the buttons take the rows below them.
    auto* buttons = new QGridLayout;
    for (int i = 1; i <= CategoryButtons::Count; ++i) {
        buttons->addWidget(&categories.button(i), 0, i - 1);
    }
    buttons->addWidget(&categories.btSet(), 1, 0, 1, 2);
    for (const HotkeyRowButton& row : rowButtons) {
        buttons->addWidget(row.button, 1, row.column, 1, 2);
    }
    for (QPushButton* button : window.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        button->setFont(large);
        button->setMinimumHeight(static_cast<int>(36 * ScreenScale));
        button->setAutoDefault(false);
    }
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(&keys, 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

} // namespace kv
