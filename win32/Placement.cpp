#include "win32/Placement.h"

#include "frontend/WindowPlacement.h"

namespace {
ScreenRect RectOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

ScreenRect WorkAreaOf(HWND owner) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    return RectOf(monitor.rcWork);
}

void MoveTo(HWND window, const ScreenRect& place, bool sized) {
    SetWindowPos(window, nullptr, place.left, place.top, place.Width(), place.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | (sized ? 0 : SWP_NOSIZE));
}
}  // namespace

void MoveOver(HWND window, HWND owner) {
    RECT own, self;
    if (!owner || !GetWindowRect(owner, &own) || !GetWindowRect(window, &self)) return;
    MoveTo(window, PlaceOver(RectOf(own), self.right - self.left, self.bottom - self.top, WorkAreaOf(owner)), false);
}

void MoveBeside(HWND window, HWND owner, int minWidth) {
    RECT own, self;
    if (!owner || !GetWindowRect(owner, &own) || !GetWindowRect(window, &self)) return;
    const int width = self.right - self.left, height = self.bottom - self.top;
    const ScreenRect place = PlaceBeside(RectOf(own), width, height, WorkAreaOf(owner), Scaled(owner, 8), minWidth);
    MoveTo(window, place, place.Width() != width);
}

UINT WindowDpi(HWND window) {
    // Windows 10's per-window DPI where it has it; the system's otherwise.
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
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

int Scaled(HWND window, int length96) { return MulDiv(length96, static_cast<int>(WindowDpi(window)), 96); }
