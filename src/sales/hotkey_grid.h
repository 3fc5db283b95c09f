#pragma once

#include "hotkey_table.h"

#include <QWidget>
#include <array>

class QLabel;

namespace kv {

class TPanelButton;

// Sizes of a key grid in design pixels (a 640 x 480 screen), scaled by the window's factor.
struct HotkeyGridGeometry
{
    int keyWidth;
    int columnStep; // the second column starts here, the third at twice the key width plus one
    int keyHeight = 40;
    int labelX = 8;
    int firstLabelY;
    int secondLabelY = 20;
    int labelPointSize; // 0 keeps the window's font
};

// How a window shows a key's stored item and colour.
enum class HotkeyFaceRule
{
    Assignment, // "0000" or empty: no item; the colour always shown
    Sale        // "0", "0000" or empty: no item and the button face
};

// The 27 keys of the touch screen, 3 across and 9 down, numbered left to
// right and top to bottom, each a panel button with two labels on its face.
class HotkeyGrid final : public QWidget
{
    Q_OBJECT
public:
    // scale: design pixels to screen pixels (HotkeyScale of the window).
    HotkeyGrid(const HotkeyGridGeometry& geometry, HotkeyFaceRule rule, double scale,
               QWidget* parent = nullptr);

    double scale() const { return m_scale; }

    // Shows one category's keys.
    void show(const std::array<HotkeyCell, HotkeyTable::KeyCount>& cells);

    TPanelButton& key(int number) const { return *m_keys.at(number - 1); }
    QLabel& itemLabel(int number) const { return *m_itemLabels.at(number - 1); }
    QLabel& secondLabel(int number) const { return *m_secondLabels.at(number - 1); }

signals:
    // A key was touched: its number and the item name its first label shows.
    void keyTouched(int number, const QString& item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HotkeyFaceRule m_rule;
    double m_scale;
    std::array<TPanelButton*, HotkeyTable::KeyCount> m_keys{};
    std::array<QLabel*, HotkeyTable::KeyCount> m_itemLabels{};
    std::array<QLabel*, HotkeyTable::KeyCount> m_secondLabels{};
};

} // namespace kv
