/*
 * Wraps the common tooltip control: CreateToolTips makes one tooltip window for a dialog,
 * AddToolTip registers a control as a tool, and SetToolTip changes that tool's text, both through
 * Send.
 */
#include "win32/ToolTips.h"

#include "win32/CommonControls.h"
#include "win32/Placement.h"

namespace {
void Send(HWND tips, UINT message, HWND dialog, HWND control, const wchar_t* text) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes uId the control's handle, so Add and Set name the same tool; TTF_SUBCLASS
    // lets the tooltip watch the control's mouse itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(text);
    SendMessageW(tips, message, 0, reinterpret_cast<LPARAM>(&tool));
}
}  // namespace

HWND CreateToolTips(HWND dialog) {
    // TTS_ALWAYSTIP shows tips even while the dialog is inactive.
    HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, dialog,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, Scaled(dialog, 400));  // long texts wrap
    return tips;
}

void AddToolTip(HWND tips, HWND dialog, HWND control, const wchar_t* text) {
    Send(tips, TTM_ADDTOOLW, dialog, control, text);
}

void SetToolTip(HWND tips, HWND dialog, HWND control, const wchar_t* text) {
    Send(tips, TTM_UPDATETIPTEXTW, dialog, control, text);
}
