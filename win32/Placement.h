#pragma once
// Where the Windows program's windows open and how large their drawn parts are: over
// or beside the window they belong to (frontend/WindowPlacement decides), on that
// window's monitor, and lengths given for 96 dpi scaled to the window's own DPI, which
// may change when it moves to another monitor. User interface thread only.
#include <windows.h>

// Centred over `owner`, whole on its monitor's work area.
void MoveOver(HWND window, HWND owner);
// Alongside `owner`, covering neither it nor its other windows shown where its monitor
// allows, whole on the monitor's work area.
void MoveAlongside(HWND window, HWND owner);

// The window's DPI: 96 at 100 %, 144 at 150 %.
UINT WindowDpi(HWND window);
// A length in pixels at 96 dpi, at the window's DPI.
int Scaled(HWND window, int length96);

// After a WM_SIZE moved `window`'s children: the window and every child painted whole
// at once. Moved children may keep bits copied from a surface the resize already
// cleared, and stay blank until something else repaints them.
void RepaintLaidOut(HWND window);
