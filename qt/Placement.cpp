#include "qt/Placement.h"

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

// Places the window's frame at `place`: a window is moved by its frame, sized by its
// contents.
void MoveFrame(QWidget* window, const ScreenRect& place) {
    const QSize frame = window->frameGeometry().size() - window->size();
    window->resize(place.Width() - frame.width(), window->height());
    window->move(place.left, place.top);
}
}  // namespace

void MoveOver(QWidget* window, const QWidget* owner) {
    const QScreen* screen = owner ? ScreenOf(owner) : nullptr;
    if (!screen) return;
    const QRect frame = window->frameGeometry();
    MoveFrame(window, PlaceOver(RectOf(owner->frameGeometry()), frame.width(), frame.height(),
                                RectOf(screen->availableGeometry())));
}

void MoveBeside(QWidget* window, const QWidget* owner, int minWidth) {
    const QScreen* screen = owner ? ScreenOf(owner) : nullptr;
    if (!screen) return;
    const QRect frame = window->frameGeometry();
    MoveFrame(window, PlaceBeside(RectOf(owner->frameGeometry()), frame.width(), frame.height(),
                                  RectOf(screen->availableGeometry()), 8, minWidth));
}
