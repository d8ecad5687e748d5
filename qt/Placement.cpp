#include "qt/Placement.h"

#include <vector>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "frontend/WindowPlacement.h"

namespace {
ScreenRect RectOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

const QScreen* ScreenOf(const QWidget* owner) {
    const QScreen* screen = QGuiApplication::screenAt(owner->frameGeometry().center());
    return screen ? screen : QGuiApplication::primaryScreen();
}

// The width and height the window's frame adds. One not yet shown has none yet: its
// owner's is the best guess, the same window manager drawing both.
QSize FrameOf(const QWidget* window, const QWidget* owner) {
    const QSize frame = window->frameGeometry().size() - window->size();
    if (frame != QSize(0, 0) || window->isVisible()) return frame;
    return owner->frameGeometry().size() - owner->size();
}

// The window with its frame, placed by `place` given its frame's size: a window is
// moved by its frame, sized by its contents.
template <typename Place>
void MoveFrame(QWidget* window, const QWidget* owner, Place place) {
    const QSize frame = FrameOf(window, owner);
    const ScreenRect at = place(window->width() + frame.width(), window->height() + frame.height());
    window->resize(at.Width() - frame.width(), at.Height() - frame.height());
    window->move(at.left, at.top);
}

// The owner's other windows on the screen, with their frames.
std::vector<ScreenRect> OpenBeside(const QWidget* window, const QWidget* owner) {
    std::vector<ScreenRect> open;
    for (const QWidget* other : owner->findChildren<QWidget*>()) {
        if (other != window && other->isWindow() && other->isVisible()) open.push_back(RectOf(other->frameGeometry()));
    }
    return open;
}
}  // namespace

void MoveOver(QWidget* window, const QWidget* owner) {
    const QScreen* screen = owner ? ScreenOf(owner) : nullptr;
    if (!screen) return;
    MoveFrame(window, owner, [&](int width, int height) {
        return PlaceOver(RectOf(owner->frameGeometry()), width, height, RectOf(screen->availableGeometry()));
    });
}

void MoveAlongside(QWidget* window, const QWidget* owner) {
    const QScreen* screen = owner ? ScreenOf(owner) : nullptr;
    if (!screen) return;
    const std::vector<ScreenRect> open = OpenBeside(window, owner);
    MoveFrame(window, owner, [&](int width, int height) {
        return PlaceAlongside(RectOf(owner->frameGeometry()), open, width, height, RectOf(screen->availableGeometry()), 8);
    });
}
