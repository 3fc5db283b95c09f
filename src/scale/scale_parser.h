#pragma once

#include "scale_profile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kv {

// What the poll keeps between ticks.
struct ScaleReading
{
    QString InputBuffer;  // received and not yet used
    QString LatestWeight; // digits, ".", "-" and "+" only
    bool Stable = true;   // the last stability test, when the profile has a marker
    // What the model's own marker said of the last whole message; nothing
    // when the model's messages carry no marker.
    std::optional<bool> IndicatorStable;
};

// The weight parser of the scale poll: gathers received characters until a
// whole message of the profile's model can be found and cuts the weight out
// of it. Diagnostic lines go to `lines` when it is given (the diagnostics
// window is visible) and are not built otherwise.
class ScaleParser final
{
public:
    // A tick from the moment its bytes have been read. True when the tick ran
    // to its end (weight published or failed); false when it ended early
    // and the buffer waits for more.
    static bool ParseReceived(const QByteArray& bytesRead, const ScaleProfile& profile,
                              ScaleReading& reading, QStringList* lines);

    // The end of a tick whose read failed.
    static void ReadFailed(ScaleReading& reading, QStringList* lines);
};

// Characters 33..126 as they are; every other one as "[#<code>]".
QString ShowControlChars(const QString& text);

// "0".."9", ".", "-" and "+" in their order; the rest dropped.
QString KeepNumericChars(const QString& text);

// A diagnostic line as the window and the monitor show it: on one line, with
// every control character drawn as its Unicode control picture.
QString DiagnosticDisplayText(const QString& line);

} // namespace kv
