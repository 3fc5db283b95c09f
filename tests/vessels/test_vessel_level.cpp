#include "vessels/vessel_level.h"
#include "vessels/vessel_picture.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

struct LevelCase
{
    double stock;
    const char* capacity;
    bool drawn;
    int top;
    const char* figure;
};

TEST(VesselLevel, FillFollowsTheStockShareOfTheCapacity)
{
    const LevelCase cases[] = {
        {500, "1000", true, 209, "500"},
        {1000, "1000", true, 76, "1000"},
        {1500, "1000", true, 76, "1500"}, // above capacity: full tube, true figure
        {333, "1000", true, 254, "333"},  // 33 % -> 67 * 2.66 = 178.22
        {5, "1000", true, 342, "5"},      // 0.5 % rounds half to even: 0 %
        {15, "1000", true, 337, "15"},    // 1.5 % -> 2 %: 98 * 2.66 = 260.68
        {20, "50", true, 236, "20"},      // 40 %: 60 * 2.66 = 159.6
        {12.5, "1000", true, 342 - 3, "12.5"},
        {0.1, "1000", true, 342, "0.1"}, // rounds to 0 %: nothing above the bottom line
        {250, "", true, 342, "250"},     // no capacity: empty tube, figure shown
        {250, "lots", true, 342, "250"},
        {250, "0", true, 342, "250"},
        {0, "1000", false, 342, ""},
        {-20, "1000", false, 342, ""},
        {123456.789, "1e6", true, 310, "123456.789"},
    };
    for (const LevelCase& c : cases) {
        const VesselLevel level = VesselLevel::of(c.stock, QLatin1String(c.capacity));
        SCOPED_TRACE(c.stock);
        EXPECT_EQ(level.drawn, c.drawn);
        EXPECT_EQ(level.figure, QLatin1String(c.figure));
        if (c.drawn) {
            EXPECT_EQ(level.top, c.top);
        }
    }
}

TEST(VesselLevel, FillAreaEndsAboveTheBottomAndRightEdges)
{
    EXPECT_EQ(VesselLevel::fillRect(209), QRect(QPoint(47, 209), QPoint(71, 341)));
    EXPECT_TRUE(VesselLevel::fillRect(342).isEmpty());
}

TEST(VesselLevel, GeneralNumberFormat)
{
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
    for (const QPoint point : {QPoint(47, 76), QPoint(71, 76), QPoint(47, 341), QPoint(71, 341)}) {
        EXPECT_EQ(picture.pixelColor(point), VesselLevel::emptyColor());
    }
    EXPECT_NE(picture.pixelColor(47, 342), VesselLevel::emptyColor());
    EXPECT_NE(picture.pixelColor(72, 200), VesselLevel::emptyColor());
}

} // namespace
