/*
 * Runs the trend window: a top-level window holding a self-painted plot child, a read-out, a span
 * list and two save buttons, all tied to one TrendWindow through the pointer passed at creation. A
 * one-second timer calls Refresh, which gives the model new readings only when the store's Added
 * count moved; the plot is then repainted from model.Scene() through an off-screen bitmap. Mouse
 * moves and arrow keys set the model's pointer or cursor, and ShowUnderPointer and the
 * accessibility announcements follow each change. UseDpi must run before LayOut, since LayOut
 * reads the scale and font it sets.
 */
#include "win32/TrendWindow.h"

#include <algorithm>

#include <oleacc.h>

#include "frontend/FileLocations.h"
#include "resources/StringTable.h"
#include "state/ReadingFormat.h"
#include "win32/Accessibility.h"
#include "win32/HiddenWindow.h"
#include "win32/Placement.h"
#include "win32/Prompts.h"
#include "win32/Resources.h"
#include "win32/TrendPainter.h"

namespace {
constexpr wchar_t kClassName[] = L"ZL-Config trend";
constexpr wchar_t kPlotClassName[] = L"ZL-Config trend plot";
constexpr int kSpan = 101, kSaveCsv = 102, kSavePng = 103;
constexpr UINT_PTR kTimer = 1;
constexpr UINT kRefreshMs = 1000;
constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED, which older headers lack
// Sizes at 96 dots per inch.
constexpr int kWidth = 800, kHeight = 440, kLeastWidth = 420, kLeastHeight = 280;
constexpr int kMargin = 8, kRow = 24, kSpanWidth = 130, kButtonWidth = 90, kGap = 8;

// Two passes: the first measures, the second converts; "abc" gives n = 3, and empty or
// unconvertible text gives n <= 0 and an empty string.
std::wstring WideOf(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(0, n)), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
    return wide;
}

// Falls back to 96 when the screen reports no density.
UINT SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// The system's message font, at `dpi` (Windows gives it at the system's).
HFONT MessageFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        // Rescaled from the system's density to the window's: -12 at a system 96 becomes
        // MulDiv(-12, 144, 96) = -18 at 144. The caller owns the font and deletes it.
        metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
        if (HFONT font = CreateFontIndirectW(&metrics.lfMessageFont)) return font;
    }
    // Nine points at `dpi`: at 96 that is -MulDiv(9, 96, 72) = -12 pixels.
    return CreateFontW(-MulDiv(9, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Shell Dlg");
}

TrendColor SystemColor(int index) {
    const COLORREF color = GetSysColor(index);
    // Alpha 255: system colours are opaque.
    return {GetRValue(color), GetGValue(color), GetBValue(color), 255};
}

void Register(const wchar_t* name, WNDPROC procedure, HBRUSH background) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    // A system colour index plus one, as window classes take them.
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kIconResource));
    RegisterClassExW(&windowClass);  // a second window finds it registered
}

// A line of `font`'s text in `window`, pixels.
int TextHeight(HWND window, HFONT font) {
    HDC dc = GetDC(window);
    // The old object goes back in before the context is released.
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return metrics.tmHeight;
}

HWND Child(HWND parent, const wchar_t* windowClass, const wchar_t* text, DWORD style, int id, void* self = nullptr) {
    // Zero-sized until LayOut places it; a child's id travels in the menu argument, and `self`
    // reaches WM_NCCREATE.
    return CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), self);
}

TrendWindow* Owner(HWND window, UINT message, LPARAM lParam) {
    // Messages that come before WM_NCCREATE find 0 in the user data and get a null owner, so the
    // procedures pass them to DefWindowProcW.
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    return reinterpret_cast<TrendWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}
}  // namespace

// The model starts with an empty font; UseDpi gives it the real one once the children exist.
TrendWindow::TrendWindow(HWND owner) : owner(owner), model(TrendFont{}) {
    Register(kClassName, Procedure, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    Register(kPlotClassName, PlotProcedure, nullptr);  // it paints every pixel itself
    const std::wstring title = std::wstring(L"Trend - ") + Caption();
    window = CreateWindowExW(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, kWidth, kHeight,
                             owner, nullptr, GetModuleHandleW(nullptr), this);
    // Every later call needs the window; a failed creation leaves a hollow object that Show
    // ignores.
    if (!window) return;
    // First in the Tab order: what the window is for.
    plot = Child(window, kPlotClassName, L"", WS_TABSTOP, 0, this);
    AnswerForControl(plot, {WideOf(kTrendPlotName), ROLE_SYSTEM_CHART,
                            [this](long child) { return child == CHILDID_SELF ? PlotDescription() : std::wstring(); }});
    spanLabel = Child(window, L"STATIC", WideOf(kTrendSpanLabel).c_str(), SS_LEFT | SS_NOPREFIX, 0);
    spanChoice = Child(window, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kSpan);
    for (const char* name : kTrendSpanNames) SendMessageW(spanChoice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideOf(name).c_str()));
    // The list's order is the TrendSpan order, so the model's span is its index.
    SendMessageW(spanChoice, CB_SETCURSEL, static_cast<WPARAM>(model.Span()), 0);
    // Named by its label, which wine's proxy would not take from a list.
    NameControl(spanChoice, WideOf(kTrendSpanLabel).c_str());
    under = Child(window, L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 0);
    MarkLiveRegion(under);  // the cursor's read-out, told as it changes
    saveCsv = Child(window, L"BUTTON", L"Save CSV...", BS_PUSHBUTTON | WS_TABSTOP, kSaveCsv);
    savePng = Child(window, L"BUTTON", L"Save PNG...", BS_PUSHBUTTON | WS_TABSTOP, kSavePng);
    UseDialogKeys(window);
    // UseDpi sends the font to the children and reads the plot's size, so it comes after all of
    // them are made.
    UseDpi(WindowDpi(window));
    // The default size scaled: at 144 dots per inch 800 x 440 becomes 1200 x 660.
    SetWindowPos(window, nullptr, 0, 0, static_cast<int>(kWidth * scale), static_cast<int>(kHeight * scale),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut();
}

TrendWindow::~TrendWindow() {
    // Unhooked before the window goes, then the font after the children that used it.
    UseDialogKeys(window, false);
    if (window) DestroyWindow(window);
    if (font) DeleteObject(font);
}

void TrendWindow::Show() {
    if (!window) return;  // Windows refused to make it: nothing to show
    // Beside the main dialog, never over it or the traffic where the screen has room.
    if (!IsWindowVisible(window)) MoveAlongside(window, owner);
    // Before showing, so the first frame is current.
    Refresh();
    // Only a window someone looks at takes the store.
    SetTimer(window, kTimer, kRefreshMs, nullptr);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
}

void TrendWindow::Refresh() {
    const std::uint64_t added = StatusReadings.Added();
    // The first call always differs from `seen`'s starting value unless Added() returns that very
    // number.
    if (added == seen) return;
    seen = added;
    model.SetReadings(StatusReadings.Snapshot(), NowMs());
    InvalidateRect(plot, nullptr, FALSE);
    ShowUnderPointer();
    // A reader on the plot asks when he wants it; a sample every two seconds spoken
    // over him would be noise.
    if (GetFocus() != plot) AnnounceDescription(plot);
}

std::wstring TrendWindow::PlotDescription() const {
    std::wstring said = WideOf(model.HasCursor() ? model.DescribeCursor() : model.DescribeSpan());
    // Each line break becomes ", ", so "a\nb" is read as "a, b".
    for (std::size_t at; (at = said.find(L'\n')) != std::wstring::npos;) said.replace(at, 1, L", ");
    return said;
}

void TrendWindow::StepCursor(TrendStep step) {
    // False when the cursor cannot move, and then nothing is repainted or said.
    if (!model.Step(step)) return;
    InvalidateRect(plot, nullptr, FALSE);
    ShowUnderPointer();
    AnnounceChange(under);
    AnnounceDescription(plot);
}

// The keyboard's line belongs to the focus, as the mouse's to the pointer.
void TrendWindow::ForgetCursor() {
    if (!model.HasCursor()) return;
    model.SetPointer(-1);
    InvalidateRect(plot, nullptr, FALSE);
    ShowUnderPointer();
    AnnounceDescription(plot);
}

void TrendWindow::UseDpi(UINT dpi) {
    scale = dpi / 96.0;
    HFONT old = font;
    // The new font is made and handed to the children before the old one is deleted, so no control
    // holds a deleted font.
    font = MessageFont(dpi);
    for (HWND child : {spanLabel, spanChoice, under, saveCsv, savePng}) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (old) DeleteObject(old);
    model.SetFont(GdiTrendFont(font));
    RECT client;
    GetClientRect(plot, &client);
    // The plot's current size with the new scale, so pens and letters in the scene follow.
    model.SetSize(client.right, client.bottom, scale);
}

void TrendWindow::LayOut() {
    RECT client;
    GetClientRect(window, &client);
    // Rounded to the nearest pixel: 8 at scale 1.25 is 10.5, which truncates to 10.
    auto px = [&](int size) { return static_cast<int>(size * scale + 0.5); };
    const int margin = px(kMargin), row = px(kRow), gap = px(kGap);
    // Laid out from the bottom up. At scale 1 with a 440 high client: y = 440 - 8 - 24 = 408; with
    // 16-pixel text readOut = 32, readOutTop = 408 - 8 - 32 = 368, and the plot is 360 high.
    const int y = client.bottom - margin - row;
    // The values under the pointer on two lines of their own across the window.
    const int readOut = 2 * TextHeight(under, font);
    const int readOutTop = y - gap - readOut;
    const int labelWidth = px(40);
    // std::max keeps sizes at zero rather than negative when the window is very small.
    MoveWindow(plot, 0, 0, client.right, std::max(0, readOutTop - margin), TRUE);
    MoveWindow(under, margin, readOutTop, std::max(0L, client.right - 2 * margin), readOut, TRUE);
    // The drop-down list's height is its list's; its box is as high as its font makes it.
    MoveWindow(spanLabel, margin, y + (row - TextHeight(spanLabel, font)) / 2, labelWidth, TextHeight(spanLabel, font), TRUE);
    MoveWindow(spanChoice, margin + labelWidth, y, px(kSpanWidth), row * 8, TRUE);
    // Both buttons right-aligned: with a 784 wide client, 784 - 8 - 180 - 8 = 588, and Save PNG
    // ends at 588 + 98 + 90 = 776, a margin from the edge.
    const int buttons = client.right - margin - 2 * px(kButtonWidth) - gap;
    MoveWindow(saveCsv, buttons, y, px(kButtonWidth), row, TRUE);
    MoveWindow(savePng, buttons + px(kButtonWidth) + gap, y, px(kButtonWidth), row, TRUE);
}

void TrendWindow::PaintPlot() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(plot, &paint);
    RECT client;
    GetClientRect(plot, &client);
    // Painted off screen and copied at once: no flicker at each refresh.
    HDC memory = CreateCompatibleDC(dc);
    // At least one pixel each way, so a collapsed plot still gets a bitmap.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom));
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Read at each paint, so a change of the system's colours shows at the next one.
    model.SetColors(SystemColor(COLOR_WINDOW), SystemColor(COLOR_WINDOWTEXT));
    PaintTrendScene(memory, model.Scene(), font);
    // Drawn into the bitmap, so it is copied with the rest and not painted over.
    if (GetFocus() == plot) DrawFocusRect(memory, &client);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // The bitmap is taken out of the context before both are deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(plot, &paint);
}

void TrendWindow::ShowUnderPointer() {
    // The keyboard's cursor wins over the mouse; with neither, the read-out is emptied.
    const std::string text = model.HasCursor() ? model.DescribeCursor()
                             : pointer.x >= 0   ? model.Describe(model.At(pointer.x, pointer.y))
                                                : std::string();
    SetWindowTextW(under, WideOf(text).c_str());
}

bool TrendWindow::SaveCsv(const std::string& path, std::u16string* notice) const {
    return SaveFileContents(path.c_str(), TrendCsv(model.Readings()), notice);
}

bool TrendWindow::SavePng(const std::string& path, std::u16string* notice) const {
    // The picture as the plot shows it, without the pointer's line.
    TrendModel shown = model;
    shown.SetPointer(-1);
    shown.SetTitle(ControllerModel());
    TrendPicture picture;
    std::string png;
    if (!RenderTrendScene(shown.Scene(), font, &picture) || !EncodePng(picture, &png)) {
        if (notice) *notice = SaveFailedNotice(KeptContents{});
        return false;
    }
    return SaveFileContents(path.c_str(), png, notice);
}

void TrendWindow::AskAndSave(bool csv) {
    std::string narrow;
    // Each filter string ends with its own terminator after the last "\0", giving the double
    // terminator the file dialog needs.
    if (!ChooseSaveFile(window, csv ? L"CSV (*.csv)\0*.csv\0All\0*.*\0" : L"PNG image (*.png)\0*.png\0All\0*.*\0",
                        csv ? L"csv" : L"png", SuggestedFileName(csv ? SavedFile::TrendCsv : SavedFile::TrendPng),
                        &narrow)) {
        // Cancelled: nothing is saved or said.
        return;
    }
    // As a parameter file is saved: a save that fails leaves the old file as it was,
    // or names the files that hold the contents.
    std::u16string notice;
    if (!(csv ? SaveCsv(narrow, &notice) : SavePng(narrow, &notice))) WindowPrompts(window).ShowWarning(notice.c_str());
}

LRESULT CALLBACK TrendWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TrendWindow* self = Owner(window, message, lParam);
    // savePng is the last child made, so until it exists LayOut and the other handlers would meet
    // missing controls.
    if (!self || !self->savePng) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_TIMER: self->Refresh(); return 0;
        case WM_SIZE:
            self->LayOut();
            // The window's own refresh after the children moved.
            RepaintLaidOut(window);
            return 0;
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            // At scale 1.5 the least size is 630 x 420.
            limits->ptMinTrackSize = {static_cast<LONG>(kLeastWidth * self->scale), static_cast<LONG>(kLeastHeight * self->scale)};
            return 0;
        }
        case kDpiChanged: {
            // Moved to a screen of another scale: letters, margins and pens follow, and
            // the window takes the size Windows suggests for it.
            self->UseDpi(HIWORD(wParam));
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            self->LayOut();
            InvalidateRect(self->plot, nullptr, FALSE);
            return 0;
        }
        case WM_CLOSE:
            // Only hidden: the object and its model live on for the next Show, and the stopped
            // timer leaves the store alone while nobody looks.
            ShowWindow(window, SW_HIDE);
            KillTimer(window, kTimer);
            return 0;
        case WM_ACTIVATE:
            // A window of its own, not a dialog: the focus goes back where it was.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND had = GetFocus();
                if (had && IsChild(window, had)) self->focused = had;
            } else {
                // Returning 0 keeps DefWindowProcW from setting a focus of its own; the plot is
                // the default on first activation.
                SetFocus(self->focused ? self->focused : self->plot);
            }
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {  // Escape, from the message loop
                SendMessageW(window, WM_CLOSE, 0, 0);
                return 0;
            }
            if (LOWORD(wParam) == kSpan && HIWORD(wParam) == CBN_SELCHANGE) {
                const LRESULT chosen = SendMessageW(self->spanChoice, CB_GETCURSEL, 0, 0);
                // CB_ERR (-1) and any index outside 0 to 2 leave the span as it was.
                if (chosen >= 0 && chosen < 3) self->model.SetSpan(static_cast<TrendSpan>(chosen));
                InvalidateRect(self->plot, nullptr, FALSE);
                self->ShowUnderPointer();
                AnnounceDescription(self->plot);
            }
            if (LOWORD(wParam) == kSaveCsv && HIWORD(wParam) == BN_CLICKED) self->AskAndSave(true);
            if (LOWORD(wParam) == kSavePng && HIWORD(wParam) == BN_CLICKED) self->AskAndSave(false);
            return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK TrendWindow::PlotProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TrendWindow* self = Owner(window, message, lParam);
    // `plot` is set only after its CreateWindowExW returns, so messages during its creation, its
    // first WM_SIZE among them, go to DefWindowProcW; UseDpi gives the model the size instead.
    if (!self || !self->plot) return DefWindowProcW(window, message, wParam, lParam);
    return self->PlotMessage(message, wParam, lParam);
}

LRESULT TrendWindow::PlotMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: PaintPlot(); return 0;
        // Nonzero tells Windows the background is done: PaintPlot covers every pixel, so no erase
        // flashes between frames.
        case WM_ERASEBKGND: return 1;
        case WM_SIZE:
            model.SetSize(LOWORD(lParam), HIWORD(lParam), scale);
            InvalidateRect(plot, nullptr, FALSE);
            return 0;
        case WM_MOUSEMOVE: {
            if (!tracking) {
                // Asked once per entry into the plot, so WM_MOUSELEAVE arrives when the mouse
                // leaves.
                TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, plot, 0};
                tracking = TrackMouseEvent(&leave) != FALSE;
            }
            // Through short, so coordinates left of or above the plot stay negative.
            const POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            // Wine and Windows send a move without one when a window appears under the mouse.
            if (model.HasCursor() && at.x == pointer.x && at.y == pointer.y) return 0;
            pointer = at;
            model.SetPointer(pointer.x);
            ShowUnderPointer();
            InvalidateRect(plot, nullptr, FALSE);
            return 0;
        }
        // Arrow keys reach the plot instead of moving the dialog focus; Tab still leaves it.
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_LEFT: StepCursor(TrendStep::Previous); return 0;
                case VK_RIGHT: StepCursor(TrendStep::Next); return 0;
                case VK_HOME: StepCursor(TrendStep::First); return 0;
                case VK_END: StepCursor(TrendStep::Last); return 0;
                default: return DefWindowProcW(plot, message, wParam, lParam);
            }
        case WM_SETFOCUS: InvalidateRect(plot, nullptr, FALSE); return 0;
        case WM_KILLFOCUS:
            // Lost to another window of the program's, the line stays for the return.
            if (wParam && IsChild(window, reinterpret_cast<HWND>(wParam))) ForgetCursor();
            InvalidateRect(plot, nullptr, FALSE);
            return 0;
        // A click only gives the plot the focus; the line follows the mouse already.
        case WM_LBUTTONDOWN: SetFocus(plot); return 0;
        case WM_MOUSELEAVE:
            tracking = false;
            // Marks the mouse as outside, which ShowUnderPointer tests through x < 0.
            pointer = {-1, -1};
            if (model.HasCursor()) return 0;  // the keyboard's line stays
            model.SetPointer(-1);
            ShowUnderPointer();
            InvalidateRect(plot, nullptr, FALSE);
            return 0;
        default: return DefWindowProcW(plot, message, wParam, lParam);
    }
}
