#pragma once
// Where a window of the program goes on the screen, in pixels, the same for both
// front ends: a window that shows beside the main dialog (the traffic view, the trend)
// goes to its right, else to its left, else on the side with more room made narrower
// (down to minWidth), never over it; only a screen with no room on either side puts it
// at the screen's right edge. Rectangles have exclusive right and bottom edges.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const PixelRect& other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

PixelRect PlaceBeside(const PixelRect& owner, int width, int height, const PixelRect& screen, int gap, int minWidth);
