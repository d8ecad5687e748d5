/*
 * Shows, in a resizable modal dialog, each parameter's value in a file beside the controller's,
 * with the differing rows marked. ShowComparisonWindow builds a Shown with the comparison and runs
 * the template dialog with it as the parameter, then frees the bold font once the dialog has
 * ended. On WM_INITDIALOG, Procedure stores the Shown in DWLP_USER. Fill then replaces the
 * template's placeholder label with a report list view, fills it, gives it accessible answers and
 * sizes its columns. After that, custom draw paints marked rows bold on amber and WM_SIZE lays the
 * controls out again; a DPI change rebuilds the bold font through a posted message once the dialog
 * manager has scaled the template.
 */
#include "win32/CompareWindow.h"

#include "win32/CommonControls.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "frontend/Comparison.h"
#include "state/TextOps.h"
#include "win32/Accessibility.h"
#include "win32/DialogBuilder.h"
#include "win32/Placement.h"
#include "win32/Prompts.h"
#include "win32/Resources.h"

namespace {
// Template ids of the summary label and of the placeholder label; the list view later takes the
// placeholder's rectangle and keeps the same id.
constexpr int kSummary = 100, kValues = 101;
// Parameter, File, Controller, and a fourth that says "differs" in words where the
// colour and the weight say it to the eye.
constexpr int kColumns = 4;
constexpr UINT kRefit = WM_APP + 1;  // after the dialog manager took a new DPI

// Positions and sizes are in dialog units, with 7-unit margins in a 300 by 230 window; the second
// label only reserves the rectangle the list view takes.
constexpr ControlTemplate kCompareControls[] = {
    {kSummary, KindLabel, nullptr, StyleNone, 7, 7, 286, 24},
    {kValues, KindLabel, nullptr, StyleNone, 7, 34, 286, 170},  // the list takes its place
    {kIdCancel, KindDefaultPushButton, u"Close", StyleTabStop, 243, 210, 50, 14},
};
// RunTemplateDialog adds a thick frame to this captioned dialog, so the user can resize it and
// WM_SIZE reaches LayOut.
constexpr DialogTemplate kCompareDialog = {
    0, u"Compare", 300, 230, "MS Shell Dlg", 8, DialogCaption | DialogSystemMenu, 0, kCompareControls,
    std::size(kCompareControls)};

// State of one shown comparison. It lives on ShowComparisonWindow's stack and Procedure reaches it
// through DWLP_USER; Fit creates bold, which is deleted when replaced or after the dialog ends.
struct Shown {
    std::string path;
    Comparison comparison;
    HFONT bold = nullptr;
};

// The buffer holds one UTF-16 unit per byte plus a terminator, which no UTF-8 text exceeds;
// building the wstring from c_str stops at the first zero, which drops the unused tail.
std::wstring WideOf(const std::string& utf8) {
    std::u16string text(utf8.size() + 1, u'\0');
    WidenUtf8(&text[0], text.size(), utf8.c_str());
    return std::wstring(Wide(text.c_str()));
}

// Pixel width of the text in the font currently selected into dc; zero if the call fails, since
// size starts zeroed.
int TextWidth(HDC dc, const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// Each column as wide as its texts; the last one takes the rest of the list. The list
// sizes a column by its own font: a marked row's bold text, wider, gets its room here.
void FitColumns(HWND dialog, const Shown& shown) {
    HWND list = GetDlgItem(dialog, kValues);
    // A WM_SIZE that arrives before Fill has made the list, or before Fit has made the bold font,
    // has nothing to fit.
    if (!list || !shown.bold) return;
    HDC dc = GetDC(list);
    HGDIOBJ old = SelectObject(dc, shown.bold);
    const Comparison& c = shown.comparison;
    for (int column = 0; column < kColumns; ++column) {
        // Autosize first, by the list's own font and the header, so the bold measurement below can
        // only widen a column.
        ListView_SetColumnWidth(list, column, LVSCW_AUTOSIZE_USEHEADER);
        int widest = 0;
        // Only differing rows are measured, since only they are drawn bold; the fourth column's
        // text there is kDiffersText.
        for (const ComparisonRow& r : c.rows) {
            if (!r.differs) continue;
            const std::string text = column == 0   ? r.caption
                                     : column == 1 ? r.fileValue
                                     : column == 2 ? r.controllerValue
                                                   : std::string(kDiffersText);
            widest = std::max(widest, TextWidth(dc, WideOf(text)));
        }
        // The list's own room around a text: a character's width on either side.
        const int wanted = widest + 2 * Scaled(list, 6);
        // Example: a widest bold text of 80 pixels, where Scaled gives 6, wants 92, and the column
        // widens only if autosize gave less. With no differing row, widest stays 0 and the
        // autosize width stands.
        if (widest > 0 && wanted > ListView_GetColumnWidth(list, column)) ListView_SetColumnWidth(list, column, wanted);
    }
    // The previous font goes back into the DC before it is released.
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    InvalidateRect(list, nullptr, TRUE);
}

// The bold font of the marked rows and the columns' widths follow the dialog's font,
// which follows the window's DPI.
void Fit(HWND dialog, Shown& shown) {
    LOGFONTW font{};
    // Starts from the dialog's current font, so the bold one has the same face and a height
    // already scaled for the DPI.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
    font.lfWeight = FW_BOLD;
    // The previous bold font is deleted before its replacement, so each refit leaves one font
    // alive.
    if (shown.bold) DeleteObject(shown.bold);
    shown.bold = CreateFontIndirectW(&font);
    FitColumns(dialog, shown);
}

// The list takes what the window gains; the summary keeps its height and takes the
// width; Close stays at the bottom right.
void LayOut(HWND dialog, const Shown& shown, int width, int height) {
    // Seven dialog units in pixels for the current font: left gives the horizontal margin, top the
    // vertical one.
    RECT margin{7, 7, 0, 0};
    MapDialogRect(dialog, &margin);
    HWND close = GetDlgItem(dialog, IDCANCEL);
    RECT button, summary, list;
    GetWindowRect(close, &button);
    const int w = button.right - button.left, h = button.bottom - button.top;
    GetWindowRect(GetDlgItem(dialog, kSummary), &summary);
    // Screen rectangles mapped into the dialog's client coordinates, so the tops the template gave
    // are kept.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&summary), 2);
    GetWindowRect(GetDlgItem(dialog, kValues), &list);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&list), 2);
    MoveWindow(GetDlgItem(dialog, kSummary), margin.left, summary.top, width - 2 * margin.left,
               summary.bottom - summary.top, TRUE);
    MoveWindow(close, width - margin.left - w, height - margin.top - h, w, h, TRUE);
    // Example: with a 14-pixel margin, a 28-pixel button and a 600-pixel client, a list at top 80
    // gets 600 - 80 - 28 - 28 = 464 pixels, which leaves one margin above the button and one below
    // it.
    MoveWindow(GetDlgItem(dialog, kValues), margin.left, list.top, width - 2 * margin.left,
               height - list.top - 2 * margin.top - h, TRUE);
    // Refit because autosizing the last column makes it take the rest of the new width.
    FitColumns(dialog, shown);
}

void Fill(HWND dialog, Shown& shown) {
    const Comparison& c = shown.comparison;
    std::wstring file = WideOf(shown.path);
    // Keeps only the name after the last backslash or slash, so C:\data\a.cfg gives a.cfg; a path
    // with neither stays whole.
    file = file.substr(file.find_last_of(L"\\/") == std::wstring::npos ? 0 : file.find_last_of(L"\\/") + 1);
    SetWindowTextW(dialog, (file + L" - Compare - " + Caption()).c_str());
    SetDlgItemTextW(dialog, kSummary, WideOf(c.summary).c_str());
    HWND place = GetDlgItem(dialog, kValues);
    RECT rect;
    GetWindowRect(place, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    // The list view takes the destroyed label's rectangle and id, so from here on
    // GetDlgItem(kValues) and WM_NOTIFY's idFrom find the list.
    DestroyWindow(place);
    HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr,
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kValues)), GetModuleHandleW(nullptr), nullptr);
    // The list takes the dialog's font, the same one Fit reads to make the bold font.
    SendMessageW(list, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    const wchar_t* headers[kColumns] = {L"Parameter", L"File", L"Controller", L""};
    for (int column = 0; column < kColumns; ++column) {
        LVCOLUMNW info{};
        info.mask = LVCF_TEXT | LVCF_WIDTH;
        info.pszText = const_cast<wchar_t*>(headers[column]);
        // A start width only; Fit sets the real widths.
        info.cx = 100;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
    }
    // Fills kFileValueCount rows, so c.rows must hold at least that many.
    for (int row = 0; row < kFileValueCount; ++row) {
        const ComparisonRow& r = c.rows[row];
        std::wstring texts[kColumns] = {WideOf(r.caption), WideOf(r.fileValue), WideOf(r.controllerValue),
                                        r.differs ? WideOf(kDiffersText) : std::wstring()};
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = row;
        // The list copies the text during the message, so the local buffers may go at the end of
        // each iteration.
        item.pszText = &texts[0][0];
        // The differs flag comes back to custom draw as lItemlParam and chooses the marked look.
        item.lParam = r.differs;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        for (int column = 1; column < kColumns; ++column) {
            LVITEMW cell{};
            cell.iSubItem = column;
            cell.pszText = &texts[column][0];
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
        }
    }
    // The list's rows are its children n + 1: a differing one says so in its description.
    std::vector<bool> differs;
    // Captured by value because the answers are asked for after Fill returns. Example: child 3 is
    // row 2 and is marked when differs[2] is set; child 0 and any child past the rows get an empty
    // description, which leaves the proxy's.
    for (const ComparisonRow& r : c.rows) differs.push_back(r.differs);
    AnswerForControl(list, {WideOf(kComparisonTableName), 0, [differs](long child) {
                                const bool marked = child > 0 && static_cast<std::size_t>(child) <= differs.size() &&
                                                    differs[static_cast<std::size_t>(child - 1)];
                                return marked ? WideOf(kDiffersText) : std::wstring();
                            }});
    // Fit runs last, once the list exists and holds the rows it measures.
    Fit(dialog, shown);
}

// A differing row: bold on a light amber ground.
LRESULT Marked(NMLVCUSTOMDRAW* draw, const Shown& shown) {
    // Asks for per-item notifications; without CDRF_NOTIFYITEMDRAW the item stage never arrives.
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && draw->nmcd.lItemlParam) {
        draw->clrTextBk = RGB(255, 236, 179);
        SelectObject(draw->nmcd.hdc, shown.bold);
        // CDRF_NEWFONT makes the list draw this item with the selected bold font and the changed
        // background colour.
        return CDRF_NEWFONT;
    }
    return CDRF_DODEFAULT;
}

INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for messages that come before WM_INITDIALOG stores the pointer, hence the checks on
    // shown below.
    auto* shown = reinterpret_cast<Shown*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            SendMessageW(dialog, WM_SETICON, ICON_SMALL,
                         reinterpret_cast<LPARAM>(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource))));
            // Reads lParam directly, because shown was fetched before the store above.
            Fill(dialog, *reinterpret_cast<Shown*>(lParam));
            MoveOver(dialog, GetWindow(dialog, GW_OWNER));
            return TRUE;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (shown && header->idFrom == kValues && header->code == NM_CUSTOMDRAW) {
                // A dialog procedure returns a notification's result through DWLP_MSGRESULT;
                // returning TRUE makes the dialog manager use it.
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, Marked(reinterpret_cast<NMLVCUSTOMDRAW*>(lParam), *shown));
                return TRUE;
            }
            return FALSE;
        }
        case WM_SIZE:
            if (shown) LayOut(dialog, *shown, LOWORD(lParam), HIWORD(lParam));
            RepaintLaidOut(dialog);
            return TRUE;
        case WM_DPICHANGED:
            // The dialog manager scales the template's controls and font; the rest after it.
            PostMessageW(dialog, kRefit, 0, 0);
            return FALSE;
        // By the time this posted message arrives, WM_GETFONT answers the rescaled font, so the
        // bold font and the widths follow it.
        case kRefit:
            if (shown) Fit(dialog, *shown);
            return TRUE;
        case WM_COMMAND:
            // Either id ends the dialog; other commands are consumed.
            if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) EndDialog(dialog, 0);
            return TRUE;
        case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
    }
}
}  // namespace

// Modal: returns only after the dialog ends, so shown, whose address the dialog keeps, outlives
// every message it handles.
void ShowComparisonWindow(HWND owner, const std::string& path) {
    Shown shown{path, CompareWithFile(path.c_str())};
    RunTemplateDialog(kCompareDialog, owner, Procedure, reinterpret_cast<LPARAM>(&shown));
    if (shown.bold) DeleteObject(shown.bold);
}
