#pragma once

#include <QString>

// Text helpers shared by every subsystem. Positions count from 1.
namespace kv {

// The index-th field of text split at separator; empty fields count.
QString ExtractField(const QString& text, int index, QChar separator);

// The number part of text plus delta, zero-padded to the number part's width.
// The number part is the whole text below 16 characters, else its last 15.
// Throws ConversionError when the number part is not a number.
QString IncrementNumberText(const QString& text, int delta);

QString PadLeft(const QString& text, QChar fill, int width);
QString Spaces(int count);
QString StripSpaces(const QString& text);
QString RemoveChar(const QString& text, QChar ch);

// Shortest decimal text of a double, without exponent below 10^15.
QString ShortestDecimal(double value);

} // namespace kv
