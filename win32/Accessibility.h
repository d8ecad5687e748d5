#pragma once
// What the native dialogs tell Narrator and NVDA beyond what the system's proxies find
// by themselves: each edit and list named by the label before it in its template (the
// proxies take a combo box's value instead), the owner-drawn windows named, and the
// status bar's and Info line's changes raised as events. User interface thread only.
#include <windows.h>

struct DialogTemplate;

// Names the edits and lists of a dialog just made from `tmpl` by their labels. The
// dialog's child windows are in template order.
void NameByLabels(HWND dialog, const DialogTemplate& tmpl);
// `control`'s client object answers `name` to assistive technology.
void NameControl(HWND control, const wchar_t* name);
// Changes of `control` are read out without the focus on it (a polite live region
// where the system knows them).
void MarkLiveRegion(HWND control);
// Tells assistive technology that `control`'s text changed.
void AnnounceChange(HWND control);
