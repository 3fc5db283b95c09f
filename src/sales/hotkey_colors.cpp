#include "hotkey_colors.h"

#include "ui/colors.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {

QPalette::ColorRole roleOfSystemColor(int index)
{
    // The system colour indexes the stored numbers use, by their meaning.
    switch (index) {
    case 5: // window
        return QPalette::Base;
    case 6: // window frame
        return QPalette::Shadow;
    case 7: // menu text
    case 8: // window text
        return QPalette::WindowText;
    case 9:  // caption text
    case 14: // highlight text
        return QPalette::HighlightedText;
    case 13: // highlight
        return QPalette::Highlight;
    case 16: // button shadow
        return QPalette::Mid;
    case 18: // button text
        return QPalette::ButtonText;
    case 20: // button highlight
        return QPalette::Light;
    case 21: // 3-D dark shadow
        return QPalette::Dark;
    case 24: // tooltip background
        return QPalette::ToolTipBase;
    case 23: // tooltip text
        return QPalette::ToolTipText;
    default: // 15, the button face, and everything else
        return QPalette::Button;
    }
}

double channel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableTextOn(const QColor& background)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return ContrastRatio(background, black) >= ContrastRatio(background, white) ? black : white;
}

QColor ColorFromStoredNumber(int number)
{
    if (number < 0) {
        return QApplication::palette().color(roleOfSystemColor(number & 0xFF));
    }
    return ColorFromNumber(number);
}

int StoredNumberFromColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

std::optional<int> ColorNumberFromText(const QString& text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return number;
}

} // namespace kv
