#pragma once

#include <QColor>
#include <QRect>
#include <QString>

namespace kv {

// Where a vessel's fill is drawn on its 162 x 389 picture: the tube runs from
// x 47 to 72 and from y 76 (full) down to 342 (empty), 2.66 pixels a percent.
struct VesselLevel
{
    static constexpr int TubeLeft = 47;
    static constexpr int TubeRight = 72;
    static constexpr int TubeTop = 76;
    static constexpr int TubeBottom = 342;

    bool drawn = false; // stock of 0 or below leaves the tube and figure alone
    int percent = 0;
    int top = TubeBottom; // always within the tube
    QString figure;
    QString problem; // why no level could be drawn; empty when all is well

    // The level of a stock in a vessel whose capacity setting is this text.
    // A capacity that is not a finite number above 0 draws no fill, and a
    // stock that is not finite draws nothing at all; problem says which.
    static VesselLevel of(double stock, const QString& capacity);
    // The area a fill from top covers (right and bottom edges excluded).
    static QRect fillRect(int top);
    static QRect tubeRect() { return fillRect(TubeTop); }
    static QColor fillColor() { return QColor(0, 0, 255); }
    static QColor emptyColor() { return QColor(192, 192, 192); }
};

// A number in general format: up to 15 significant digits, no thousands
// separator, no trailing zeros.
QString GeneralNumber(double value);

} // namespace kv
