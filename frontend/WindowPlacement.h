#pragma once
// Where a window opens relative to the window it belongs to, for every window of
// both desktop programs: beside its owner (the traffic, trend and guide windows, which
// are read while the main dialog is used) or over it (a dialog that wants an answer
// or is read instead). Always whole on the work area where it fits. Screen pixels,
// rectangles from left/top to right/bottom exclusive. Toolkit-free; any thread.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const ScreenRect& other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

// Beside `owner`, `gap` pixels apart, tops aligned: to its right where the work area
// has room for the whole width, else to its left; else narrowed, on the side with more
// room, while that leaves `minWidth`; else over the owner, against the work area's
// right edge. The size may shrink only in width, and only so.
ScreenRect PlaceBeside(const ScreenRect& owner, int width, int height, const ScreenRect& workArea, int gap,
                       int minWidth);

// Centred over `owner`, moved as little as needed to lie whole on the work area (its
// top left corner on it where it is larger).
ScreenRect PlaceOver(const ScreenRect& owner, int width, int height, const ScreenRect& workArea);
