#pragma once

#include <cmath>

namespace kv {

// Nearest integer, halves to even (the rounding the layouts are defined with).
inline int RoundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

// a * b / c rounded to the nearest integer, halves away from zero.
inline int MulDiv(int a, int b, int c)
{
    if (c == 0) {
        return -1;
    }
    const long long product = static_cast<long long>(a) * b;
    const long long half = (c > 0 ? c : -c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const long long magnitude = ((product < 0 ? -product : product) + half) / (c > 0 ? c : -c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

} // namespace kv
