/*
 * Places a window of the given size beside an owner rectangle. It goes at the owner's right, else
 * at its left, else narrowed into the wider side when that leaves at least minWidth, else against
 * the screen's right edge. The top follows the owner's top and is kept on the screen.
 */
#include "frontend/Placement.h"

#include <algorithm>

namespace {
PixelRect At(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }
}  // namespace

PixelRect PlaceBeside(const PixelRect& owner, int width, int height, const PixelRect& screen, int gap, int minWidth) {
    // Level with the owner's top, moved up as far as the screen's bottom asks.
    const int top = std::max(screen.top, std::min(owner.top, screen.bottom - height));
    const int rightRoom = screen.right - owner.right - gap;
    const int leftRoom = owner.left - screen.left - gap;
    if (rightRoom >= width) return At(owner.right + gap, top, width, height);
    if (leftRoom >= width) return At(owner.left - gap - width, top, width, height);
    // For example, with rightRoom 300, leftRoom 250 and minWidth 200, the window goes to the right
    // and is 300 wide.
    const int room = std::max(rightRoom, leftRoom);
    if (room >= minWidth) {
        return rightRoom >= leftRoom ? At(owner.right + gap, top, room, height)
                                     : At(owner.left - gap - room, top, room, height);
    }
    return At(screen.right - width, top, width, height);
}
