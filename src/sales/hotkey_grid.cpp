/*
 * Builds the 27-key touch grid and paints it from stored cells. The constructor scales
 * design-pixel sizes with round-half-even rounding. It places each key by column (n-1)%3 and row
 * (n-1)/3, and puts two zero-width labels on each key's face, with this widget filtering their
 * events. show() first blanks every label and colours every key under the face rule, then in a
 * second pass sets black or white text for each key's final colour. A click on a key's bare face
 * emits keyTouched with its first label's text. A left release on a label emits that label's own
 * text.
 */
#include "hotkey_grid.h"

#include "core/rounding.h"
#include "hotkey_colors.h"
#include "ui/panel_button.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>

namespace kv {

namespace {

// The key number is stored on each key and label, so eventFilter can tell which key a touched
// label sits on.
const char* const KeyProperty = "hotkeyNumber";

// Labels take the width of their text, like auto-sized ones: an empty label
// covers nothing, and the rest of the key's face presses the key.
void setLabelText(QLabel& label, const QString& text)
{
    label.setText(text);
    // The room is the key's width to the right of the label, less 4 pixels. For a key 211 wide and
    // a label at x 8 that is 199, so text 50 pixels wide gets 52; a label already past the edge
    // gets width 0.
    const int room = label.parentWidget()->width() - label.x() - 4;
    const int wanted = text.isEmpty() ? 0 : label.fontMetrics().horizontalAdvance(text) + 2;
    label.resize(std::clamp(wanted, 0, std::max(0, room)), label.height());
}

// An empty name or "0000" means no item. "0" counts as no item only under the Sale rule, so the
// Assignment rule shows "0" as a name.
bool hasNoItem(const QString& item, HotkeyFaceRule rule)
{
    return item.isEmpty() || item == QLatin1String("0000") ||
           (rule == HotkeyFaceRule::Sale && item == QLatin1String("0"));
}

} // namespace

HotkeyGrid::HotkeyGrid(const HotkeyGridGeometry& geometry, HotkeyFaceRule rule, double scale,
                       QWidget* parent)
    : QWidget(parent), m_rule(rule), m_scale(scale)
{
    // For example, at scale 1.5 a key width of 211 gives 316.5, which rounds to 316.
    const auto scaled = [scale](int designPixels) { return RoundHalfEven(scale * designPixels); };
    setObjectName(QStringLiteral("HotkeyGrid"));
    const int width = scaled(geometry.keyWidth);
    const int height = scaled(geometry.keyHeight);
    // Left edges of the three columns: 1, the scaled column step, and twice the key width plus one
    // (423 at scale 1 for a width of 211).
    const int columns[3] = {1, scaled(geometry.columnStep), scaled(2 * geometry.keyWidth + 1)};
    QFont panelFont(QStringLiteral("MS Sans Serif"));
    QFont labelFont(QStringLiteral("Arial"));
    if (geometry.labelPointSize > 0) {
        labelFont.setPointSizeF(geometry.labelPointSize * scale);
    }
    const QColor face = ColorFromStoredNumber(ButtonFaceColorNumber);
    for (int n = 1; n <= HotkeyTable::KeyCount; ++n) {
        const int row = (n - 1) / 3;
        auto* key = new TPanelButton(this);
        key->setObjectName(QStringLiteral("Key%1").arg(n));
        key->setProperty(KeyProperty, n);
        key->setFont(panelFont);
        key->setBevelWidth(3);
        key->setColor(face);
        key->setGeometry(columns[(n - 1) % 3], 1 + row * height, width, height);
        const int labelX = scaled(geometry.labelX);
        auto makeLabel = [&](const QString& name, int y) {
            auto* label = new QLabel(key);
            label->setObjectName(name.arg(n));
            label->setProperty(KeyProperty, n);
            label->setTextFormat(Qt::PlainText);
            if (geometry.labelPointSize > 0) {
                label->setFont(labelFont);
            }
            // Labels start zero wide, and setLabelText widens them to their text later. The height
            // is the font height plus 2, capped at what remains of the key below y.
            label->setGeometry(labelX, y, 0,
                               std::min(height - y, label->fontMetrics().height() + 2));
            label->installEventFilter(this);
            return label;
        };
        m_itemLabels[n - 1] = makeLabel(QStringLiteral("KeyLabel%1"), scaled(geometry.firstLabelY));
        m_secondLabels[n - 1] =
            makeLabel(QStringLiteral("KeySecondLabel%1"), scaled(geometry.secondLabelY));
        m_keys[n - 1] = key;
        // The signal carries the first label's text as it is at click time, which is empty on a
        // key without an item.
        connect(key, &TPanelButton::clicked, this,
                [this, n] { emit keyTouched(n, m_itemLabels[n - 1]->text()); });
    }
    // The width reaches one pixel past the third column's key, and the height covers nine rows
    // with one pixel above and below.
    setFixedSize(columns[2] + width + 1, 1 + 9 * height + 1);
}

void HotkeyGrid::show(const std::array<HotkeyCell, HotkeyTable::KeyCount>& cells)
{
    const QColor face = ColorFromStoredNumber(ButtonFaceColorNumber);
    for (int n = 1; n <= HotkeyTable::KeyCount; ++n) {
        const HotkeyCell& cell = cells[n - 1];
        TPanelButton& panel = key(n);
        // Both labels are cleared before anything else, so no name from the previously shown
        // category survives on a key that is now empty.
        setLabelText(itemLabel(n), QString());
        setLabelText(secondLabel(n), QString());
        // Under Sale, a key without an item always gets the button face, whatever colour is stored
        // for it.
        if (m_rule == HotkeyFaceRule::Sale && hasNoItem(cell.item, m_rule)) {
            panel.setColor(face);
            continue;
        }
        if (!hasNoItem(cell.item, m_rule)) {
            setLabelText(itemLabel(n), cell.item);
        }
        // A blank colour gives the face. Under Assignment this also covers keys without an item,
        // which otherwise keep their stored colour.
        if (cell.color.trimmed().isEmpty()) {
            panel.setColor(face);
        } else if (const std::optional<int> number = ColorNumberFromText(cell.color)) {
            panel.setColor(ColorFromStoredNumber(*number));
        }
        // A colour text that is not a number leaves the key as it was.
    }
    // This runs as a second pass once every key has its colour. It reads the colour the key
    // actually ended with, which is the previous one when the colour text was not a number.
    for (int n = 1; n <= HotkeyTable::KeyCount; ++n) {
        // The name in black or white, whichever reads better on the key's colour.
        const QColor text = ReadableTextOn(key(n).color());
        for (QLabel* label : {&itemLabel(n), &secondLabel(n)}) {
            // On a key a label draws with the button's text role.
            QPalette palette = label->palette();
            palette.setColor(label->foregroundRole(), text);
            label->setPalette(palette);
        }
    }
}

bool HotkeyGrid::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    // A label takes its own presses, so the key under it does not go down as well.
    if (label != nullptr && (event->type() == QEvent::MouseButtonPress ||
                             event->type() == QEvent::MouseButtonDblClick)) {
        // Eating presses and double-clicks keeps the key underneath from going down when a label
        // is touched.
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left-button release inside the label counts. A release dragged outside falls
        // through to the default handling.
        if (label != nullptr && mouse->button() == Qt::LeftButton &&
            label->rect().contains(mouse->position().toPoint())) {
            emit keyTouched(label->property(KeyProperty).toInt(), label->text());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kv
