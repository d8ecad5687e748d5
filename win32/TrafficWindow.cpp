/*
 * Keeps a top-level window that shows the console traffic history in a virtual list view. The
 * constructor registers the class, builds the list, the legend, the lost-lines label and two
 * buttons, and starts a timer. On each tick TakeLines moves new lines from the log into the
 * history, and Shown resizes the list while keeping the reader's selection and scroll place. The
 * list asks for row text through LVN_GETDISPINFOW. Procedure finds the object through the window's
 * user data, which is set at WM_NCCREATE from the pointer passed to CreateWindowExW.
 */
#include "win32/TrafficWindow.h"

#include "win32/CommonControls.h"

#include <algorithm>
#include <vector>

#include "console/TrafficLog.h"
#include "frontend/FileLocations.h"
#include "win32/Accessibility.h"
#include "win32/HiddenWindow.h"
#include "win32/Placement.h"
#include "win32/Prompts.h"
#include "win32/Resources.h"

namespace {
constexpr wchar_t kClassName[] = L"ZL-Config traffic";
constexpr int kClear = 101, kSave = 102, kList = 103;
// The worker logs at most a line per 10 ms look: 2 s bring 200 lines, the log holds 2048.
constexpr UINT kShownIntervalMs = 100, kHiddenIntervalMs = 2000;
constexpr UINT_PTR kTimer = 1;
constexpr wchar_t kLegend[] = L"> sent    < received";

// Every child starts at zero size; LayOut gives the real positions.
HWND Child(HWND parent, const wchar_t* windowClass, const wchar_t* text, DWORD style, int id, DWORD exStyle = 0) {
    return CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

std::wstring WideOfUtf8(const std::string& text) {
    // The first call counts the UTF-16 units needed; 0, for empty or failed input, gives an empty
    // string and no second call.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}
}  // namespace

TrafficWindow::TrafficWindow(HWND owner) : owner(owner) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kIconResource));
    RegisterClassExW(&windowClass);  // the second main dialog finds it registered
    // The owner's DPI sizes the window before it exists; once created, the window's own DPI
    // replaces it, since it may open on another screen.
    dpi = WindowDpi(owner);
    const std::wstring title = std::wstring(L"Console traffic - ") + Caption();
    // Its children are laid out anew at every size: none may paint over another.
    window = CreateWindowExW(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                             CW_USEDEFAULT, Scale(560), Scale(420), owner, nullptr, windowClass.hInstance, this);
    if (!window) return;
    dpi = WindowDpi(window);
    list = Child(window, WC_LISTVIEWW, L"",
                 WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS, kList,
                 WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // The only column is inserted with width 0; MakeFonts sets its width from the font.
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    {
        const std::wstring name = WideOfUtf8(kTrafficListName);
        NameControl(list, name.c_str());
    }
    UseDialogKeys(window);
    legend = Child(window, L"STATIC", kLegend, SS_LEFT, 0);
    dropped = Child(window, L"STATIC", L"", SS_LEFT | SS_ENDELLIPSIS, 0);
    clear = Child(window, L"BUTTON", L"Clear", BS_PUSHBUTTON | WS_TABSTOP, kClear);
    save = Child(window, L"BUTTON", L"Save...", BS_PUSHBUTTON | WS_TABSTOP, kSave);
    MakeFonts();
    LayOut();
    // Collecting starts at once at the slow, hidden rate; Show switches to the fast one.
    SetTimer(window, kTimer, kHiddenIntervalMs, nullptr);
}

TrafficWindow::~TrafficWindow() {
    UseDialogKeys(window, false);
    if (window) DestroyWindow(window);
    // The fonts are deleted only after the window and its controls, which use them, are gone.
    if (fixed) DeleteObject(fixed);
    if (text) DeleteObject(text);
}

// MulDiv rounds: Scale(560) gives 700 at 120 DPI and 840 at 144 DPI.
int TrafficWindow::Scale(int pixelsAt96) const { return MulDiv(pixelsAt96, static_cast<int>(dpi), 96); }

void TrafficWindow::MakeFonts() {
    // New fonts reach the controls before the old ones are deleted, so no control is left holding
    // a deleted font.
    HFONT oldFixed = fixed, oldText = text;
    // A negative height asks for that character height: 10 points at 144 DPI is -MulDiv(10, 144,
    // 72) = -20 pixels.
    fixed = CreateFontW(-MulDiv(10, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, FIXED_PITCH | FF_MODERN, L"Consolas");
    text = CreateFontW(-MulDiv(9, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Segoe UI");
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(fixed), TRUE);
    for (HWND child : {legend, dropped, clear, save}) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(text), TRUE);
    // One column as wide as the longest line the log makes.
    HDC dc = GetDC(list);
    HGDIOBJ was = SelectObject(dc, fixed);
    SIZE one{};
    GetTextExtentPoint32W(dc, L"0", 1, &one);
    SelectObject(dc, was);
    ReleaseDC(list, dc);
    // In a fixed-pitch font every character is as wide as "0", so kTrafficTextSize of them plus 8
    // scaled pixels of padding hold the longest line.
    ListView_SetColumnWidth(list, 0, one.cx * kTrafficTextSize + Scale(8));
    if (oldFixed) DeleteObject(oldFixed);
    if (oldText) DeleteObject(oldText);
}

void TrafficWindow::LayOut() {
    RECT client;
    GetClientRect(window, &client);
    // At 96 DPI in a client 560 pixels wide, buttons is 560 - 2 * 88 = 384, so Clear spans 384 to
    // 464 and Save 472 to 552.
    const int margin = Scale(8), line = Scale(24), button = Scale(80);
    HDC dc = GetDC(legend);
    HGDIOBJ was = SelectObject(dc, text);
    SIZE legendSize{};
    GetTextExtentPoint32W(dc, kLegend, lstrlenW(kLegend), &legendSize);
    SelectObject(dc, was);
    ReleaseDC(legend, dc);
    const int y = client.bottom - margin - line;
    const int labelY = y + (line - legendSize.cy) / 2;
    const int buttons = client.right - 2 * (button + margin);
    SetWindowPos(list, nullptr, margin, margin, client.right - 2 * margin, y - 2 * margin, SWP_NOZORDER | SWP_NOCOPYBITS);
    SetWindowPos(legend, nullptr, margin, labelY, legendSize.cx, legendSize.cy, SWP_NOZORDER | SWP_NOCOPYBITS);
    const int droppedLeft = margin + legendSize.cx + margin;
    // The lost-lines label takes the space between the legend and Clear, and no width when the
    // window is too narrow.
    SetWindowPos(dropped, nullptr, droppedLeft, labelY, std::max(0, buttons - droppedLeft), legendSize.cy, SWP_NOZORDER | SWP_NOCOPYBITS);
    SetWindowPos(clear, nullptr, buttons, y, button, line, SWP_NOZORDER | SWP_NOCOPYBITS);
    SetWindowPos(save, nullptr, client.right - button - margin, y, button, line, SWP_NOZORDER | SWP_NOCOPYBITS);
}

void TrafficWindow::Show() {
    // Beside the main dialog, never over it or the trend where the screen has room.
    if (!IsWindowVisible(window)) MoveAlongside(window, owner);
    TakeLines();
    // The row a reader lands on is the newest, which the view shows, not the oldest far
    // above it; focused, not selected, so that the view goes on following.
    if (!IsWindowVisible(window) && history.Count() > 0) {
        ListView_SetItemState(list, -1, 0, LVIS_FOCUSED);
        ListView_SetItemState(list, history.Count() - 1, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    // While shown, the timer runs every 100 ms so new lines appear promptly.
    SetTimer(window, kTimer, kShownIntervalMs, nullptr);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
}

bool TrafficWindow::Follows() const {
    const int count = ListView_GetItemCount(list);
    // The end is in sight when the rows from the top reach the last one: top 90 and 10 per page
    // reach count 100.
    const bool endInSight = count == 0 || ListView_GetTopIndex(list) + ListView_GetCountPerPage(list) >= count;
    return FollowsNewest(endInSight, ListView_GetSelectedCount(list) > 0);
}

void TrafficWindow::TakeLines() {
    // Follows and the top row are read before Shown changes the count, which moves both.
    const bool follow = Follows();
    const int top = ListView_GetTopIndex(list);
    Shown(history.TakeFromLog(), follow, top);
    // The worker never waits for this view: what it could not keep is counted.
    if (std::uint64_t lost = TrafficHistory::LostLines()) {
        const std::wstring note = std::to_wstring(lost) + L" lines lost while the view was behind";
        SetWindowTextW(dropped, note.c_str());
    }
}

void TrafficWindow::AddLines(const TrafficLine* lines, int n) {
    const bool follow = Follows();
    const int top = ListView_GetTopIndex(list);
    // Same steps as TakeLines, with lines handed in instead of taken from the log.
    Shown(history.Append(lines, n), follow, top);
}

void TrafficWindow::Shown(const TrafficHistory::Change& change, bool follow, int top) {
    if (change.added == 0 && change.dropped == 0) return;
    // The list keeps states by row: selected lines move up with the oldest gone.
    std::vector<int> selected;
    if (change.dropped > 0) {
        // Selected rows are gathered before the count changes; -1 starts the search at the first
        // row.
        for (int row = -1; (row = ListView_GetNextItem(list, row, LVNI_SELECTED)) != -1;) selected.push_back(row);
    }
    // LVSICF_NOSCROLL keeps the list from scrolling by itself; the steps below choose the place.
    ListView_SetItemCountEx(list, history.Count(), LVSICF_NOSCROLL);
    if (change.dropped > 0) {
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (int row : selected) {
            // Indexes shift by the number dropped: with 3 dropped, selected row 5 becomes row 2
            // and selected row 2 goes with its line.
            if (row >= change.dropped) ListView_SetItemState(list, row - change.dropped, LVIS_SELECTED, LVIS_SELECTED);
        }
    }
    if (follow) {
        ListView_EnsureVisible(list, history.Count() - 1, FALSE);
    } else if (change.dropped > 0 && top > 0) {
        // The rows the reader looks at stay where they were.
        RECT row;
        if (ListView_GetItemRect(list, 0, &row, LVIR_BOUNDS)) {
            // Scrolling up by the dropped rows, at most the top index, keeps the same lines in
            // view: 3 dropped, top 10 and 16-pixel rows scroll 48 pixels.
            ListView_Scroll(list, 0, -std::min(change.dropped, top) * (row.bottom - row.top));
        }
    }
    InvalidateRect(list, nullptr, FALSE);
}

std::wstring TrafficWindow::SelectedText() const {
    std::string utf8;
    for (int row = -1; (row = ListView_GetNextItem(list, row, LVNI_SELECTED)) != -1;) utf8 += history.Text(row, row);
    return WideOfUtf8(utf8);
}

void TrafficWindow::Copy() const {
    const std::wstring selected = SelectedText();
    // With nothing selected, or with the clipboard held open elsewhere, nothing is copied.
    if (selected.empty() || !OpenClipboard(window)) return;
    EmptyClipboard();
    // The terminating null is copied too, so 10 characters take 22 bytes.
    const std::size_t bytes = (selected.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* at = GlobalLock(memory)) {
            CopyMemory(at, selected.c_str(), bytes);
            GlobalUnlock(memory);
            // Once SetClipboardData succeeds, the system owns the memory; it is freed here only on
            // failure.
            if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

void TrafficWindow::AskAndSave() {
    std::string narrow;
    // The filter is pairs of a label and a pattern, each ended by a null; the literal's own null
    // ends the list.
    if (!ChooseSaveFile(window, L"Text (*.txt)\0*.txt\0All\0*.*\0", L"txt", SuggestedFileName(SavedFile::Traffic),
                        &narrow)) {
        return;
    }
    KeptContents kept;
    if (history.SaveTo(narrow.c_str(), &kept) != kErrorSuccess) {
        WindowPrompts prompts(window);
        prompts.ShowWarning(SaveFailedNotice(kept).c_str());
    }
}

LRESULT CALLBACK TrafficWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The object pointer given to CreateWindowExW arrives with WM_NCCREATE and is kept in the
        // window's user data.
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<TrafficWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages before that, and any that come before the constructor has made the list, such as a
    // WM_SIZE during creation, get default handling, so LayOut never meets missing children.
    if (!self || !self->list) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_TIMER: self->TakeLines(); return 0;
        case WM_SIZE:
            self->LayOut();
            RepaintLaidOut(window);
            return 0;
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMinTrackSize = {self->Scale(420), self->Scale(200)};
            return 0;
        }
        case 0x02E0: {  // WM_DPICHANGED: the window moved to a screen of another scale
            // The high word of wParam is the new DPI; fonts are rebuilt, then the window takes the
            // suggested rectangle and is laid out.
            self->dpi = HIWORD(wParam);
            self->MakeFonts();
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            self->LayOut();
            return 0;
        }
        case WM_CLOSE:
            // It keeps collecting; the menu shows it again.
            ShowWindow(window, SW_HIDE);
            // While hidden, the timer drops back to the slow rate, and the history keeps taking
            // lines.
            SetTimer(window, kTimer, kHiddenIntervalMs, nullptr);
            return 0;
        case WM_ACTIVATE:
            // A window of its own, not a dialog: the focus goes back where it was.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND had = GetFocus();
                // Only a child of this window is remembered; losing the focus elsewhere keeps the
                // last one.
                if (had && IsChild(window, had)) self->focused = had;
            } else {
                // On return, the remembered child, or the list when there is none, gets the focus.
                SetFocus(self->focused ? self->focused : self->list);
            }
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {  // Escape, from the message loop
                SendMessageW(window, WM_CLOSE, 0, 0);
                return 0;
            }
            if (LOWORD(wParam) == kClear) {
                // The history is emptied first, then the list is told it has no rows, so it asks
                // for none that are gone.
                self->history.Clear();
                ListView_SetItemCountEx(self->list, 0, 0);
            }
            if (LOWORD(wParam) == kSave) self->AskAndSave();
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->hwndFrom != self->list) break;
            if (header->code == LVN_GETDISPINFOW) {
                auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
                // Text is written only when asked for, into a buffer of at least one character,
                // for a row the history still has.
                if ((info->item.mask & LVIF_TEXT) && info->item.cchTextMax > 0 && info->item.iItem < self->history.Count()) {
                    char line[kTrafficTextSize];
                    self->history.Format(info->item.iItem, line);
                    int n = 0;
                    // The controller's bytes, one character each.
                    for (; line[n] && n < info->item.cchTextMax - 1; ++n) {
                        // Through unsigned char, bytes 128 to 255 become characters 128 to 255
                        // instead of negative values.
                        info->item.pszText[n] = static_cast<wchar_t>(static_cast<unsigned char>(line[n]));
                    }
                    // Longer lines are cut to cchTextMax - 1 characters, leaving room for the
                    // terminator.
                    info->item.pszText[n] = 0;
                }
                return 0;
            }
            if (header->code == LVN_KEYDOWN) {
                const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(lParam);
                const bool control = GetKeyState(VK_CONTROL) < 0;
                if (control && key->wVKey == 'C') self->Copy();
                // Index -1 applies the state to every row, so Ctrl+A selects all.
                if (control && key->wVKey == 'A') ListView_SetItemState(self->list, -1, LVIS_SELECTED, LVIS_SELECTED);
                return 0;
            }
            break;
        }
        default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
