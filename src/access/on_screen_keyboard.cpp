/*
 * Builds one horizontal layout of push buttons per Row and stacks the rows vertically. A click
 * edits the text of the current target field. attach sets that target for the first field only,
 * and the event filter then moves it to whichever attached field receives the focus.
 */
#include "on_screen_keyboard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int KeyWidth = 36;
constexpr int KeyHeight = 30;
constexpr int Rows = 4;

} // namespace

QStringList OnScreenKeyboard::Row(int row)
{
    switch (row) {
    case 0:
        return {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "BS"};
    case 1:
        return {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "\\"};
    case 2:
        return {"A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'", "`"};
    case 3:
        return {"Z", "X", "C", "V", "B", "N", "M", ",", ".", "/", "SPACE"};
    default:
        return {};
    }
}

OnScreenKeyboard::OnScreenKeyboard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("paQwertyKB"));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    auto* rows = new QVBoxLayout(this);
    rows->setSpacing(2);
    for (int row = 0; row < Rows; ++row) {
        auto* keys = new QHBoxLayout;
        keys->setSpacing(2);
        // Each row is shifted a third of a key further right: 0, 12, 24 and 36 pixels for rows 0
        // to 3.
        keys->addSpacing(row * KeyWidth / 3);
        for (const QString& caption : Row(row)) {
            auto* key = new QPushButton(caption, this);
            key->setObjectName(QStringLiteral("btKey") + caption);
            // The keys leave the focus in the field they type into.
            key->setFocusPolicy(Qt::NoFocus);
            key->setAutoDefault(false);
            // Only SPACE is double width; BS is sized like any other key.
            const int width = caption == QLatin1String("SPACE") ? 2 * KeyWidth : KeyWidth;
            key->setFixedSize(width, KeyHeight);
            connect(key, &QPushButton::clicked, this, [this, caption] { keyClick(caption); });
            keys->addWidget(key);
        }
        keys->addStretch();
        rows->addLayout(keys);
    }
}

void OnScreenKeyboard::attach(QLineEdit* field)
{
    // Later fields become the target only when they take the focus, through the filter installed
    // below.
    if (m_target == nullptr) {
        m_target = field;
    }
    field->installEventFilter(this);
}

bool OnScreenKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* field = qobject_cast<QLineEdit*>(watched)) {
            m_target = field;
        }
    }
    // The base filter lets the event through, so the field still handles its own focus.
    return QWidget::eventFilter(watched, event);
}

void OnScreenKeyboard::keyClick(const QString& caption)
{
    if (m_target == nullptr) {
        return;
    }
    // The whole text is replaced, so keys always append at or chop from the end, whatever the
    // cursor position or selection.
    QString text = m_target->text();
    if (caption == QLatin1String("BS")) {
        text.chop(1);
    } else if (caption == QLatin1String("SPACE")) {
        text += QLatin1Char(' ');
    } else {
        text += caption;
    }
    m_target->setText(text);
}

} // namespace kv
