/*
 * Binds four dialog templates to Windows: the login, password change, About and Help windows. Each
 * constructor creates its window from a template, and OnInit attaches the control view and prompts
 * to the live window before the shared logic fills it. OK, Cancel and WM_CLOSE are handed back to
 * that logic. The login window also keeps tooltips on its port combo box: one tooltip window
 * serves the combo and its edit part, re-texted by ShowPortTip after each change, and another
 * serves the drop-down list, re-texted by PortListHover from a subclass of that list.
 */
#include "win32/SmallDialogs.h"

#include "win32/CommonControls.h"

#include "resources/StringTable.h"
#include "win32/DialogBuilder.h"
#include "win32/Resources.h"
#include "win32/ToolTips.h"

namespace {
// The open port list tells each entry's device as the mouse moves over it.
LRESULT CALLBACK PortListTips(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    // data is the LoginWindow that installed this subclass; only mouse moves are looked at, and
    // every message still reaches the list's own procedure.
    if (message == WM_MOUSEMOVE) reinterpret_cast<LoginWindow*>(data)->PortListHover(list, lParam);
    return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace

LoginWindow::LoginWindow() { Create(DialogLogin); }

LoginWindow::~LoginWindow() {
    // The list is destroyed with the window, after this object: it must not call back.
    if (portList) RemoveWindowSubclass(portList, PortListTips, 1);
}

bool LoginWindow::OnInit() {
    // Both must see the window before logic.Fill, which works through them.
    controls.Attach(window);
    prompts.Attach(window);
    logic.Fill();
    // Which device the port is, for the port typed or chosen.
    HWND ports = GetDlgItem(window, IdComPort);
    // The tools start with empty text; ShowPortTip below gives them the current port's tip.
    tips = CreateToolTips(window);
    AddToolTip(tips, window, ports, L"");
    COMBOBOXINFO parts{};
    parts.cbSize = sizeof parts;
    // The mouse over a combo's edit part reaches the edit window, not the combo, so that child
    // needs a tool of its own.
    if (GetComboBoxInfo(ports, &parts) && parts.hwndItem) AddToolTip(tips, window, parts.hwndItem, L"");
    if (parts.hwndList) {
        listTips = CreateToolTips(window);
        AddToolTip(listTips, window, parts.hwndList, L"");
        portList = parts.hwndList;
        // Subclass id 1 is the one the destructor removes; the pointer to this object lets
        // PortListTips call back.
        SetWindowSubclass(portList, PortListTips, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    ShowPortTip();
    return false;  // the logic gave the user name the keyboard
}

void LoginWindow::PortListHover(HWND list, LPARAM at) {
    const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, at);
    // LB_ITEMFROMPOINT puts the nearest entry in the low word and a nonzero high word when the
    // point is outside the client area, so 0x00010003 counts as no entry, not entry 3.
    const int entry = HIWORD(hit) ? -1 : static_cast<int>(LOWORD(hit));  // outside: none
    // Only a change of entry re-texts the tool, not every mouse move.
    if (entry == hoveredEntry) return;
    hoveredEntry = entry;
    // The text lives in a member, so the pointer handed to the tooltip stays valid until the next
    // change.
    listTip = entry >= 0 ? controls.EntryTip(IdComPort, entry) : L"";
    SetToolTip(listTips, window, list, listTip.c_str());
}

void LoginWindow::ShowPortTip() {
    char16_t typed[100];
    controls.GetControlText(IdComPort, typed, 100);
    // CB_FINDSTRINGEXACT searches the whole list from the start (-1) and ignores case, so a typed
    // "com3" still finds "COM3"; no match gives -1 and an empty tip.
    const int at = static_cast<int>(
        SendDlgItemMessageW(window, IdComPort, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(typed)));
    portTip = at >= 0 ? controls.EntryTip(IdComPort, at) : L"";
    HWND ports = GetDlgItem(window, IdComPort);
    COMBOBOXINFO parts{};
    parts.cbSize = sizeof parts;
    GetComboBoxInfo(ports, &parts);
    // The combo and its edit part carry the same tip; a null edit handle is skipped.
    for (HWND tool : {ports, parts.hwndItem}) {
        if (tool) SetToolTip(tips, window, tool, portTip.c_str());
    }
}

void LoginWindow::OnCommand(int id, int code, HWND) {
    if (id == IdComPort) {
        if (code == CBN_SELCHANGE) {
            // The chosen entry becomes the text only after this notification.
            const LRESULT at = SendDlgItemMessageW(window, IdComPort, CB_GETCURSEL, 0, 0);
            wchar_t name[100] = {};
            // The length check keeps the entry and its terminator inside the 100-character buffer;
            // a longer entry leaves the text as it was.
            if (at >= 0 && SendDlgItemMessageW(window, IdComPort, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) < 100) {
                SendDlgItemMessageW(window, IdComPort, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name));
                SetDlgItemTextW(window, IdComPort, name);
            }
            ShowPortTip();
        } else if (code == CBN_EDITCHANGE) {
            ShowPortTip();
        }
        return;
    }
    if (id == IDOK) {
        logic.Submit();
    } else if (id == IDCANCEL) {
        // Close decides whether the window may go; only then does the message loop end.
        if (logic.Close()) PostQuitMessage(0);
    }
}

bool LoginWindow::OnMessage(UINT message, WPARAM, LPARAM, INT_PTR* result) {
    if (message != WM_CLOSE) return false;
    // Closing from the title bar means the same as Cancel; result TRUE and the true return mark
    // the message handled.
    if (logic.Close()) PostQuitMessage(0);
    *result = TRUE;
    return true;
}

PasswordWindow::PasswordWindow() { Create(DialogPassword); }

bool PasswordWindow::OnInit() {
    controls.Attach(window);
    prompts.Attach(window);
    logic.Fill();
    // A longer password is not typed only to be cut without a word.
    for (int id : {IdCurrentPassword, IdNewPassword, IdNewPasswordAgain}) {
        SendDlgItemMessageW(window, id, EM_LIMITTEXT, kPasswordLength, 0);
    }
    return true;
}

void PasswordWindow::OnCommand(int id, int code, HWND) {
    // Only button clicks count, so other notifications carrying IDOK or IDCANCEL are ignored.
    if (code != BN_CLICKED) return;
    if (id == IDOK) logic.Submit();
    // Unlike the login window, closing here never ends the message loop.
    if (id == IDCANCEL) logic.Close();
}

bool PasswordWindow::OnMessage(UINT message, WPARAM, LPARAM, INT_PTR* result) {
    if (message != WM_CLOSE) return false;
    logic.Close();
    *result = TRUE;
    return true;
}

AboutWindow::AboutWindow() { Create(DialogAbout); }

AboutWindow::~AboutWindow() {
    // An image set with STM_SETIMAGE stays the program's to delete, so the scaled logo lives as
    // long as this object.
    if (logo) DeleteObject(logo);
}

bool AboutWindow::OnInit() {
    ControlView view(window);
    FillAboutBox(view);
    // The logo, fitted into the picture's rectangle with its proportions kept.
    HWND picture = GetDlgItem(window, -1);
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongPtrW(child, GWL_STYLE) & SS_BITMAP) picture = child;
    }
    HBITMAP original = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kLogoResource), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (picture && original) {
        BITMAP size{};
        GetObjectW(original, sizeof size, &size);
        RECT room;
        GetClientRect(picture, &room);
        // The smaller ratio fits both sides: a 400 by 100 bitmap in a 200 by 100 rectangle gives
        // min(0.5, 1.0) = 0.5 and a 200 by 50 copy.
        const double scale = std::min(static_cast<double>(room.right) / size.bmWidth,
                                      static_cast<double>(room.bottom) / size.bmHeight);
        logo = static_cast<HBITMAP>(CopyImage(original, IMAGE_BITMAP, static_cast<int>(size.bmWidth * scale),
                                              static_cast<int>(size.bmHeight * scale), LR_CREATEDIBSECTION));
        SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo));
    }
    // Only the scaled copy is kept; the original is freed even when no picture control was found.
    if (original) DeleteObject(original);
    return true;
}

void AboutWindow::OnCommand(int id, int, HWND) {
    if (id == IDOK || id == IDCANCEL) CloseAboutBox();
}

bool AboutWindow::OnMessage(UINT message, WPARAM, LPARAM, INT_PTR* result) {
    if (message != WM_CLOSE) return false;
    CloseAboutBox();
    *result = TRUE;
    return true;
}

// The text is long: the window may be made larger (or smaller), the text follows.
HelpWindow::HelpWindow() { Create(DialogHelp, WS_THICKFRAME | WS_MAXIMIZEBOX); }

bool HelpWindow::OnInit() {
    HWND text = GetDlgItem(window, IdHelpText);
    SetWindowTextW(text, Wide(StringText(116)));  // the edit control wants its CR LF
    // The reader starts at the top, nothing selected.
    SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(text), TRUE);
    SendMessageW(text, EM_SETSEL, 0, 0);
    SendMessageW(text, EM_SCROLLCARET, 0, 0);
    // False, as the focus has already been set above.
    return false;
}

void HelpWindow::OnCommand(int id, int, HWND) {
    if (id == IDOK || id == IDCANCEL) CloseHelp();
}

bool HelpWindow::OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR* result) {
    switch (message) {
        case WM_CLOSE:
            CloseHelp();
            *result = TRUE;
            return true;
        case WM_SIZE: {
            // The template's margin, in dialog units: it grows with the font at a higher DPI.
            RECT margin{7, 7, 0, 0};
            MapDialogRect(window, &margin);
            // WM_SIZE gives the client width and height in its low and high words; the text keeps
            // margin m on every side, so it is width minus 2m by height minus 2m.
            MoveWindow(GetDlgItem(window, IdHelpText), margin.left, margin.top, LOWORD(lParam) - 2 * margin.left,
                       HIWORD(lParam) - 2 * margin.top, TRUE);
            return true;
        }
        case WM_GETMINMAXINFO: {
            // Half the template's size at least.
            const DialogTemplate* tmpl = FindDialogTemplate(DialogHelp);
            RECT half{0, 0, tmpl->cx / 2, tmpl->cy / 2};
            // This message can arrive before window is set; then the default limits stay.
            if (!window || !MapDialogRect(window, &half)) return false;
            // MapDialogRect yields a client size in pixels; AdjustWindowRectEx adds the frame and
            // caption, because the minimum tracking size is for the whole window.
            AdjustWindowRectEx(&half, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                               static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {half.right - half.left, half.bottom - half.top};
            return true;
        }
        default: return false;
    }
}
