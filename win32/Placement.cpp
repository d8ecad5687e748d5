/*
 * Turns the owner's and the window's screen rectangles into ScreenRect values, asks PlaceOver or
 * PlaceAlongside for a place on the work area of the owner's monitor, and moves the window there
 * with SetWindowPos without changing its z-order or activating it. MoveAlongside first collects
 * the visible windows of this thread that have the same owner, so that the new place avoids them.
 * WindowDpi and Scaled convert lengths given for 96 dpi, using the per-window DPI where the system
 * has it and the screen's otherwise.
 */
#include "win32/Placement.h"

#include <vector>

#include "frontend/WindowPlacement.h"

namespace {
ScreenRect RectOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The nearest monitor is taken, so an owner that straddles two monitors, or lies off all of them,
// still gives one work area (the screen minus the taskbar).
ScreenRect WorkAreaOf(HWND owner) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    return RectOf(monitor.rcWork);
}

// With sized false, SWP_NOSIZE keeps the window's present size and only moves it.
void MoveTo(HWND window, const ScreenRect& place, bool sized) {
    SetWindowPos(window, nullptr, place.left, place.top, place.Width(), place.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | (sized ? 0 : SWP_NOSIZE));
}
}  // namespace

void MoveOver(HWND window, HWND owner) {
    RECT own, self;
    // Without an owner, or when either rectangle cannot be read, the window stays where it was
    // created.
    if (!owner || !GetWindowRect(owner, &own) || !GetWindowRect(window, &self)) return;
    MoveTo(window, PlaceOver(RectOf(own), self.right - self.left, self.bottom - self.top, WorkAreaOf(owner)), false);
}

void MoveAlongside(HWND window, HWND owner) {
    RECT own, self;
    if (!owner || !GetWindowRect(owner, &own) || !GetWindowRect(window, &self)) return;
    // The owner's other windows shown (traffic, trend), which the new one should not hide.
    struct Search {
        HWND window, owner;
        std::vector<ScreenRect> open;
    } search{window, owner, {}};
    // Only top-level windows of this thread are visited. The lambda captures nothing, so it
    // converts to the callback; the Search record travels in lParam, and returning TRUE continues
    // the enumeration.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND other, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            RECT r;
            if (other != s->window && GetWindow(other, GW_OWNER) == s->owner && IsWindowVisible(other) &&
                GetWindowRect(other, &r)) {
                s->open.push_back(RectOf(r));
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    const int width = self.right - self.left, height = self.bottom - self.top;
    const ScreenRect place = PlaceAlongside(RectOf(own), search.open, width, height, WorkAreaOf(owner), Scaled(owner, 8));
    // The window is resized only when PlaceAlongside returned another size, for example one cut
    // down to fit the work area.
    MoveTo(window, place, place.Width() != width || place.Height() != height);
}

void RepaintLaidOut(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

UINT WindowDpi(HWND window) {
    // Windows 10's per-window DPI where it has it; the system's otherwise.
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    // The function is looked up once, at run time, so the program still runs where user32 has no
    // GetDpiForWindow.
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow && window) {
        if (const UINT dpi = getDpiForWindow(window)) return dpi;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// MulDiv rounds to the nearest pixel: 8 at 144 dpi gives 8*144/96 = 12, and at 120 dpi gives 10.
int Scaled(HWND window, int length96) { return MulDiv(length96, static_cast<int>(WindowDpi(window)), 96); }
