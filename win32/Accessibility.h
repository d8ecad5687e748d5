#pragma once
// What the native dialogs tell Narrator and NVDA beyond what the system's proxies find
// by themselves: each edit and list named by the label before it in its template (the
// proxies take a combo box's value instead), the owner-drawn windows named, and the
// status bar's and Info line's changes raised as events. User interface thread only.
#include <windows.h>

#include <functional>
#include <string>

struct DialogTemplate;

// Names the edits and lists of a dialog just made from `tmpl` by their labels. The
// dialog's child windows are in template order.
void NameByLabels(HWND dialog, const DialogTemplate& tmpl);
// `control`'s client object answers `name` to assistive technology.
void NameControl(HWND control, const wchar_t* name);
// What a control answers beyond its name: its role (0: the proxy's), and a description
// of itself (child 0) or of one of its children (a list's row n is child n + 1), asked
// afresh each time; an empty one leaves the proxy's.
struct AccessibleAnswers {
    std::wstring name;
    long role = 0;
    std::function<std::wstring(long child)> description;
};
void AnswerForControl(HWND control, AccessibleAnswers answers);
// Tells assistive technology that `control`'s description changed.
void AnnounceDescription(HWND control);
// Changes of `control` are read out without the focus on it (a polite live region
// where the system knows them).
void MarkLiveRegion(HWND control);
// Tells assistive technology that `control`'s text changed.
void AnnounceChange(HWND control);
