#pragma once
// Where a window opens relative to the window it belongs to, for every window of
// both desktop programs: alongside its owner (the traffic, trend and guide windows,
// which are read while the main dialog is used) or over it (a dialog that wants an
// answer or is read instead). Always whole on the work area where it fits. Screen
// pixels, rectangles from left/top to right/bottom exclusive. Toolkit-free; any thread.
#include <vector>

struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const ScreenRect& other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    bool Overlaps(const ScreenRect& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

// A window read beside `owner` (traffic, trend, guide): where it covers neither the
// owner nor any window in `open` (those already shown), `gap` pixels from them. Beside
// the owner, then beside one of the open windows (each to its right, then its left,
// tops aligned), then below the owner or one of them (left edges aligned); where the
// screen allows none of these, cascaded: a step down and right of the window opened
// last (`open`'s last, else the owner). Always whole on the work area: moved onto it, and shrunk to it where
// larger.
ScreenRect PlaceAlongside(const ScreenRect& owner, const std::vector<ScreenRect>& open, int width, int height,
                          const ScreenRect& workArea, int gap);

// Centred over `owner`, moved as little as needed to lie whole on the work area (its
// top left corner on it where it is larger).
ScreenRect PlaceOver(const ScreenRect& owner, int width, int height, const ScreenRect& workArea);
