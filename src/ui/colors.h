#pragma once

#include <QColor>

namespace kv {

// A colour number as the stored designs write it: 0x00BBGGRR.
inline QColor ColorFromNumber(int number)
{
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

// The light blue-grey of the main and settings windows.
inline QColor WindowBlueGrey()
{
    return ColorFromNumber(14405057);
}

} // namespace kv
