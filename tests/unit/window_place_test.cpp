/*
 * Checks how FitWindowOnScreens corrects a wanted window rectangle, first through a table of cases
 * on two side-by-side screens, then with an empty screen list.
 */
#include "core/settings_values.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using settings::Area;

TEST(WindowPlace, DamagedGeometryCannotPutTheWindowOutOfReach) {
    const std::vector<Area> screens = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* name;
        Area wanted;
        Area placed;
    };
    // The second screen ends at 1920 + 1280 = 3200, so a window at 3150 shows 50 pixels and moves
    // to 3200 - 800 = 2400, while one at 3000 shows 200 and stays. In the last row top plus height
    // does not fit in an int.
    const Case cases[] = {
        {"as saved", {70, 60, 800, 560}, {70, 60, 800, 560}},
        {"on the second screen", {2000, 100, 800, 560}, {2000, 100, 800, 560}},
        {"hanging over the right edge", {3000, 100, 800, 560}, {3000, 100, 800, 560}},
        {"width 0", {70, 60, 0, 560}, {70, 60, 400, 560}},
        {"negative size", {70, 60, -5, -5}, {70, 60, 400, 300}},
        {"far to the left", {-5000, 60, 800, 560}, {0, 60, 800, 560}},
        {"far below", {70, 99999, 800, 560}, {70, 480, 800, 560}},
        {"title bar above the screen", {70, -30, 800, 560}, {70, 0, 800, 560}},
        {"top edge too near the bottom", {70, 1000, 800, 560}, {70, 480, 800, 560}},
        {"only a sliver on screen", {3150, 100, 800, 560}, {2400, 100, 800, 560}},
        {"larger than its screen", {0, 0, 5000, 4000}, {0, 0, 1920, 1040}},
        {"limits of int", {-2147483647, 2147483647, 2147483647, 2147483647}, {0, 0, 1920, 1040}},
    };
    for (const Case& c : cases) {
        const Area a = settings::FitWindowOnScreens(c.wanted, screens);
        // EXPECT_EQ does not stop the test, so later fields and rows still run, and the name
        // identifies the failing row.
        EXPECT_EQ(a.left, c.placed.left) << c.name;
        EXPECT_EQ(a.top, c.placed.top) << c.name;
        EXPECT_EQ(a.width, c.placed.width) << c.name;
        EXPECT_EQ(a.height, c.placed.height) << c.name;
    }
}

TEST(WindowPlace, WithoutScreensOnlyTheSizeIsHeldAtItsMinimum) {
    // With no screen to move to, left stays -5000 while the zero sizes rise to the minimums.
    const Area a = settings::FitWindowOnScreens({-5000, -5000, 0, 0}, {});
    EXPECT_EQ(a.left, -5000);
    EXPECT_EQ(a.width, settings::kMinWindowWidth);
    EXPECT_EQ(a.height, settings::kMinWindowHeight);
}

} // namespace
