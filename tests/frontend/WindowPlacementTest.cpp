/*
 * Checks the two window-placement functions against worked rectangles. PlaceAlongside puts a
 * window beside, below or cascaded from its owner and the windows already open. PlaceOver centres
 * a window on its owner and moves it onto the work area. Each case states the expected rectangle
 * as position and size.
 */
#include <gtest/gtest.h>

#include "frontend/WindowPlacement.h"

namespace {
// ScreenRect holds edges, not sizes: Rect(100, 100, 410, 500) has right 510 and bottom 600.
ScreenRect Rect(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }
}  // namespace

// A window read beside the main dialog covers neither it nor the others open where the
// screen allows: beside, then below, then cascaded; always whole on the work area.
TEST(WindowPlacement, alongside_the_owner_and_the_open_windows_whole_on_the_work_area) {
    const ScreenRect owner = Rect(100, 100, 410, 500);
    // The owner's right edge 510 plus the gap of 8 passed at the call gives left 518.
    const ScreenRect traffic = Rect(518, 100, 560, 420);  // to the owner's right
    const struct {
        const char* what;
        ScreenRect work, owner;
        std::vector<ScreenRect> open;
        int width, height;
        ScreenRect place;
    } cases[] = {
        {"right of the owner", Rect(0, 0, 1920, 1040), owner, {}, 560, 420, traffic},
        {"right of the traffic, not over it", Rect(0, 0, 1920, 1040), owner, {traffic}, 800, 440, Rect(1086, 100, 800, 440)},
        {"left of the owner at the right edge", Rect(0, 0, 1280, 1024), Rect(860, 100, 410, 500), {}, 560, 420,
         Rect(292, 100, 560, 420)},
        {"left of the traffic", Rect(0, 0, 1920, 1040), Rect(1400, 100, 410, 500), {Rect(832, 100, 560, 420)}, 500, 420,
         Rect(324, 100, 500, 420)},
        {"below the owner", Rect(0, 0, 1280, 1024), Rect(360, 40, 410, 500), {}, 560, 420, Rect(360, 548, 560, 420)},
        {"below the traffic", Rect(0, 0, 1280, 1024), owner, {traffic}, 700, 440, Rect(518, 528, 700, 440)},
        {"no room beside or below: cascaded, whole", Rect(0, 0, 1024, 768), Rect(300, 50, 410, 500), {}, 560, 420,
         Rect(332, 82, 560, 420)},
        {"cascaded from the last open window", Rect(0, 0, 1280, 1024), owner, {traffic}, 800, 440,
         Rect(480, 132, 800, 440)},
        {"moved up onto the work area", Rect(0, 0, 1280, 1024), Rect(100, 700, 410, 300), {}, 560, 420,
         Rect(518, 604, 560, 420)},
        {"larger than the work area: shrunk to it", Rect(0, 0, 800, 600), Rect(100, 100, 300, 300), {}, 1000, 700,
         Rect(0, 0, 800, 600)},
        {"a second screen's work area", Rect(1920, 0, 1280, 1024), Rect(2000, 100, 410, 500), {}, 560, 420,
         Rect(2418, 100, 560, 420)},
    };
    for (const auto& c : cases) {
        // The last argument is the gap between windows; "below the owner" shows it again: 40 + 500
        // + 8 = 548.
        const ScreenRect place = PlaceAlongside(c.owner, c.open, c.width, c.height, c.work, 8);
        EXPECT_EQ(place, c.place) << c.what << ": " << place.left << "," << place.top << " " << place.Width() << "x"
                                  << place.Height();
        // Containment is checked apart from the expected rectangle, so a wrong table entry cannot
        // hide a window off the work area.
        EXPECT_TRUE(place.left >= c.work.left && place.top >= c.work.top && place.right <= c.work.right &&
                    place.bottom <= c.work.bottom)
            << c.what;
    }
}

// Over the owner, centred, moved onto the work area (a second screen's origin is not 0).
TEST(WindowPlacement, over_the_owner_and_on_the_work_area) {
    const ScreenRect work = Rect(1280, 0, 1920, 1040);
    // The owner's centre is (1800, 400); half of 300x200 back from it gives (1650, 300).
    EXPECT_EQ(PlaceOver(Rect(1500, 200, 600, 400), 300, 200, work), Rect(1650, 300, 300, 200));
    // Centred, it would start at (1190, -40), left of and above the work area, so it moves to
    // (1280, 0).
    EXPECT_EQ(PlaceOver(Rect(1290, 10, 100, 100), 300, 200, work), Rect(1280, 0, 300, 200));
    EXPECT_EQ(PlaceOver(Rect(3000, 900, 200, 140), 300, 200, work), Rect(2900, 840, 300, 200));
    // Unlike PlaceAlongside, an oversized window keeps its size here and only moves to the work
    // area's origin.
    EXPECT_EQ(PlaceOver(Rect(1500, 200, 600, 400), 2500, 1200, work), Rect(1280, 0, 2500, 1200));
}
