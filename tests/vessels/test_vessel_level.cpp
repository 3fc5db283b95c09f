/*
 * Checks how a stock and a capacity text become a vessel level: whether the tube gets a fill, the
 * row where the blue starts, the figure text and whether a problem note is set. The tube runs from
 * row 76 down to its bottom line at 342. That is 266 rows, or 2.66 rows per whole percent, so the
 * fill starts at 76 plus the rounded rows of the empty share. It also checks the fill rectangle,
 * the general number format used for figures and the blank picture the tubes are drawn into.
 */
#include "vessels/vessel_level.h"
#include "vessels/vessel_picture.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace kv;

namespace {

// One expected outcome for a stock and a capacity text; the first table compares top only for
// drawn levels, the extreme table always does.
struct LevelCase
{
    double stock;
    const char* capacity;
    bool drawn;
    int top;
    const char* figure;
    bool problem; // the level says why it could not be drawn
};

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

TEST(VesselLevel, FillFollowsTheStockShareOfTheCapacity)
{
    // Worked example: 500 of 1000 is 50 %, so 50 * 2.66 = 133 empty rows and the blue starts at 76
    // + 133 = 209. 12.5 of 1000 is 1.25 %, which rounds to 1 %, so 99 * 2.66 = 263.34, or 263
    // rows, which gives 339. 123456.789 of 1e6 rounds to 12 %, so 88 * 2.66 = 234.08, which gives
    // 310. A stock of zero or below gets neither fill nor figure, yet no problem is set.
    const LevelCase cases[] = {
        {500, "1000", true, 209, "500", false},
        {1000, "1000", true, 76, "1000", false},
        {1500, "1000", true, 76, "1500", false}, // above capacity: full tube, true figure
        {333, "1000", true, 254, "333", false},  // 33 % -> 67 * 2.66 = 178.22
        {5, "1000", true, 342, "5", false},      // 0.5 % rounds half to even: 0 %
        {15, "1000", true, 337, "15", false},    // 1.5 % -> 2 %: 98 * 2.66 = 260.68
        {20, "50", true, 236, "20", false},      // 40 %: 60 * 2.66 = 159.6
        {12.5, "1000", true, 342 - 3, "12.5", false},
        {0.1, "1000", true, 342, "0.1", false}, // rounds to 0 %: nothing above the bottom line
        {0, "1000", false, 342, "", false},
        {-20, "1000", false, 342, "", false},
        {123456.789, "1e6", true, 310, "123456.789", false},
    };
    for (const LevelCase& c : cases) {
        const VesselLevel level = VesselLevel::of(c.stock, QLatin1String(c.capacity));
        SCOPED_TRACE(c.stock);
        EXPECT_EQ(level.drawn, c.drawn);
        EXPECT_EQ(level.figure, QLatin1String(c.figure));
        EXPECT_EQ(level.problem.isEmpty(), !c.problem);
        if (c.drawn) {
            EXPECT_EQ(level.top, c.top);
        }
    }
}

// Shares far beyond the tube, capacities that are no capacity and stocks that
// are no number: the fill stays inside the tube and the level says what is wrong.
TEST(VesselLevel, ExtremeNumbersStayInsideTheTube)
{
    // A capacity that is zero, negative, empty, not a number or infinite still shows the stock's
    // figure over an empty tube and sets a problem. A stock that is NaN or infinite shows nothing
    // and sets a problem. A share too large for an int, even an infinite one, clamps to the full
    // tube at 76.
    const LevelCase cases[] = {
        {9999999999.0, "1", true, 76, "9999999999", false}, // share beyond any int
        {250, "0.000001", true, 76, "250", false},
        {1e308, "1e-300", true, 76, "1E308", false}, // share is infinite
        {std::numeric_limits<double>::denorm_min(), "1e308", true, 342, "4.94065645841247E-324",
         false},
        {250, "-1000", true, 342, "250", true}, // no fill, figure shown, said so
        {250, "0", true, 342, "250", true},
        {250, "", true, 342, "250", true},
        {250, "lots", true, 342, "250", true},
        {250, "inf", true, 342, "250", true},
        {250, "nan", true, 342, "250", true},
        {NotANumber, "1000", false, 342, "", true}, // nothing at all, said so
        {Infinity, "1000", false, 342, "", true},
        {-Infinity, "1000", false, 342, "", true},
    };
    for (const LevelCase& c : cases) {
        const VesselLevel level = VesselLevel::of(c.stock, QLatin1String(c.capacity));
        SCOPED_TRACE(std::to_string(c.stock) + " in " + c.capacity);
        EXPECT_EQ(level.drawn, c.drawn);
        EXPECT_EQ(level.figure, QLatin1String(c.figure));
        EXPECT_EQ(level.problem.isEmpty(), !c.problem) << level.problem.toStdString();
        EXPECT_EQ(level.top, c.top);
        EXPECT_GE(level.percent, 0);
        EXPECT_LE(level.percent, 100);
    }
}

TEST(VesselLevel, FillAreaEndsAboveTheBottomAndRightEdges)
{
    // The fill covers columns 47 to 71, from the given top down to row 341, one row above the
    // bottom line; a top of 342 leaves no rows, so the rectangle is empty.
    EXPECT_EQ(VesselLevel::fillRect(209), QRect(QPoint(47, 209), QPoint(71, 341)));
    EXPECT_TRUE(VesselLevel::fillRect(342).isEmpty());
}

TEST(VesselLevel, GeneralNumberFormat)
{
    // 0.1 + 0.2 prints as 0.3, so binary rounding error never reaches the figure; a large exponent
    // uses a capital E with no padding, as in 1E20.
    const std::pair<double, const char*> cases[] = {
        {500, "500"},       {12.5, "12.5"}, {1234567.125, "1234567.125"},
        {0.1 + 0.2, "0.3"}, {-3, "-3"},     {1e20, "1E20"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(GeneralNumber(value), QLatin1String(text)) << value;
    }
}

TEST(VesselPicture, SizeAndAnEmptySilverTube)
{
    const QImage picture = VesselPicture();
    EXPECT_EQ(picture.size(), QSize(162, 389));
    // The tube's four corners start silver; row 342 and column 72 belong to the picture's own
    // outline, which a fill must not cover.
    for (const QPoint point : {QPoint(47, 76), QPoint(71, 76), QPoint(47, 341), QPoint(71, 341)}) {
        EXPECT_EQ(picture.pixelColor(point), VesselLevel::emptyColor());
    }
    EXPECT_NE(picture.pixelColor(47, 342), VesselLevel::emptyColor());
    EXPECT_NE(picture.pixelColor(72, 200), VesselLevel::emptyColor());
}

} // namespace
