#include <gtest/gtest.h>

#include "frontend/WindowPlacement.h"

namespace {
ScreenRect Rect(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }
}  // namespace

// Beside the owner while the work area has room on either side, narrowed before it
// goes over it, and whole on the work area.
TEST(WindowPlacement, beside_the_owner_where_there_is_room) {
    const ScreenRect work = Rect(0, 0, 1280, 900);
    const struct {
        ScreenRect owner;
        ScreenRect place;
    } cases[] = {
        {Rect(100, 50, 601, 400), Rect(709, 50, 400, 500)},   // right
        {Rect(800, 50, 480, 400), Rect(392, 50, 400, 500)},   // left
        {Rect(300, 50, 701, 400), Rect(0, 50, 292, 500)},     // narrower, on the roomier side
        {Rect(100, 50, 1101, 400), Rect(880, 50, 400, 500)},  // no room: over it, at the edge
        {Rect(100, 700, 601, 200), Rect(709, 400, 400, 500)}, // kept on the work area
    };
    for (const auto& c : cases) EXPECT_EQ(PlaceBeside(c.owner, 400, 500, work, 8, 250), c.place) << c.owner.left;
    // Wider than the work area: its left edge stays on it.
    EXPECT_EQ(PlaceBeside(Rect(100, 50, 600, 400), 1500, 500, work, 8, 2000), Rect(0, 50, 1500, 500));
}

// Over the owner, centred, moved onto the work area (a second screen's origin is not 0).
TEST(WindowPlacement, over_the_owner_and_on_the_work_area) {
    const ScreenRect work = Rect(1280, 0, 1920, 1040);
    EXPECT_EQ(PlaceOver(Rect(1500, 200, 600, 400), 300, 200, work), Rect(1650, 300, 300, 200));
    EXPECT_EQ(PlaceOver(Rect(1290, 10, 100, 100), 300, 200, work), Rect(1280, 0, 300, 200));
    EXPECT_EQ(PlaceOver(Rect(3000, 900, 200, 140), 300, 200, work), Rect(2900, 840, 300, 200));
    EXPECT_EQ(PlaceOver(Rect(1500, 200, 600, 400), 2500, 1200, work), Rect(1280, 0, 2500, 1200));
}
