#include "frontend/WindowPlacement.h"

#include <algorithm>

namespace {
// `start` moved as little as needed for `length` to lie within [low, high); `low` where
// it cannot.
int Within(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

ScreenRect At(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }
}  // namespace

ScreenRect PlaceBeside(const ScreenRect& owner, int width, int height, const ScreenRect& workArea, int gap,
                       int minWidth) {
    const int top = Within(owner.top, height, workArea.top, workArea.bottom);
    const int rightRoom = workArea.right - owner.right - gap;
    const int leftRoom = owner.left - workArea.left - gap;
    if (rightRoom >= width) return At(owner.right + gap, top, width, height);
    if (leftRoom >= width) return At(owner.left - gap - width, top, width, height);
    const int room = std::max(rightRoom, leftRoom);
    if (room >= minWidth && room > 0) {
        return rightRoom >= leftRoom ? At(owner.right + gap, top, room, height)
                                     : At(owner.left - gap - room, top, room, height);
    }
    return At(Within(workArea.right - width, width, workArea.left, workArea.right), top, width, height);
}

ScreenRect PlaceOver(const ScreenRect& owner, int width, int height, const ScreenRect& workArea) {
    const int left = owner.left + (owner.Width() - width) / 2;
    const int top = owner.top + (owner.Height() - height) / 2;
    return At(Within(left, width, workArea.left, workArea.right), Within(top, height, workArea.top, workArea.bottom),
              width, height);
}
