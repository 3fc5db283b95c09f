#pragma once

#include <QString>
#include <array>

namespace kv {

// Parse parameters of the scale set up last; everything empty or 0 at start.
struct ScaleProfile
{
    QString ModelName;
    QString StartChar;
    QString AltStartChar; // empty: no second start character
    QString EndChar;
    int WeightStart = 0; // 1-based, inside the message
    int WeightLength = 0;
    int MessageLength = 0;                   // end character included; 0 = variable length
    std::array<char16_t, 2> PollChars{0, 0}; // sent on every poll; 0 = none
    int DecimalPlaces = 0;
    // Marker of a stable reading and its 1-based position in the message;
    // empty: no stability test.
    QString StableMarker;
    int StableMarkerPosition = 0;
    // The model's own stable marker, kept for telling a settled weight even
    // where the stability test above is off; empty when the model has none.
    QString IndicatorStableMarker;
    int IndicatorStableMarkerPosition = 0;
};

} // namespace kv
