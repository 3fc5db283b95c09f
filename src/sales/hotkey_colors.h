#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace kv {

// The face of a key without an item, as the key rows store it.
inline constexpr int ButtonFaceColorNumber = -16777201;
inline const QString ButtonFaceColorText = QStringLiteral("-16777201");

// A stored colour number: 0 .. 16777215 is 0x00BBGGRR, a negative number
// names a system colour (its low byte), resolved from the application palette.
QColor ColorFromStoredNumber(int number);
// The number stored for a chosen colour.
int StoredNumberFromColor(const QColor& color);
// Black or white, whichever stands out more on the background (contrast
// ratio of relative luminances), so an item name stays readable on any key.
QColor ReadableTextOn(const QColor& background);
// The contrast ratio of two colours, 1 (none) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
// A stored colour text as a number; nothing when it is not one.
std::optional<int> ColorNumberFromText(const QString& text);

} // namespace kv
