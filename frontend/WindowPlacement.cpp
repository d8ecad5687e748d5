#include "frontend/WindowPlacement.h"

#include <algorithm>

namespace {
// `start` moved as little as needed for `length` to lie within [low, high); `low` where
// it cannot.
int Within(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

ScreenRect At(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }
}  // namespace

ScreenRect PlaceAlongside(const ScreenRect& owner, const std::vector<ScreenRect>& open, int width, int height,
                          const ScreenRect& workArea, int gap) {
    const int w = std::max(0, std::min(width, workArea.Width()));
    const int h = std::max(0, std::min(height, workArea.Height()));
    auto onWorkArea = [&](int left, int top) {
        return At(Within(left, w, workArea.left, workArea.right), Within(top, h, workArea.top, workArea.bottom), w, h);
    };
    auto free = [&](const ScreenRect& place) {
        if (place.Overlaps(owner)) return false;
        for (const ScreenRect& other : open) {
            if (place.Overlaps(other)) return false;
        }
        return true;
    };
    std::vector<ScreenRect> anchors{owner};
    anchors.insert(anchors.end(), open.begin(), open.end());
    for (const ScreenRect& anchor : anchors) {
        for (const ScreenRect& place : {onWorkArea(anchor.right + gap, anchor.top), onWorkArea(anchor.left - gap - w, anchor.top)}) {
            if (free(place)) return place;
        }
    }
    for (const ScreenRect& anchor : anchors) {
        const ScreenRect place = onWorkArea(anchor.left, anchor.bottom + gap);
        if (free(place)) return place;
    }
    // Down and right of the window opened last, by a title bar's height and a bit, so
    // that each window's title stays in sight.
    const ScreenRect& last = anchors.back();
    return onWorkArea(last.left + 4 * gap, last.top + 4 * gap);
}

ScreenRect PlaceOver(const ScreenRect& owner, int width, int height, const ScreenRect& workArea) {
    const int left = owner.left + (owner.Width() - width) / 2;
    const int top = owner.top + (owner.Height() - height) / 2;
    return At(Within(left, width, workArea.left, workArea.right), Within(top, height, workArea.top, workArea.bottom),
              width, height);
}
