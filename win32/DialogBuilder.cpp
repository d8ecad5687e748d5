/*
 * Turns a DialogTemplate into an extended dialog template in memory and hands it to the system,
 * either as a modeless dialog or as a modal box with a resizable frame. It also builds the main
 * menu bar and its accelerator table. WriteTemplate lays out the header, the font and each control
 * as 16-bit words through TemplateWriter, mapping each control kind and style flag to a predefined
 * class ordinal and window styles. A modeless dialog gets its edits and lists named by their
 * labels as soon as it exists. Menu texts take their mnemonic and shortcut from lookups by command
 * id.
 */
#include "win32/DialogBuilder.h"

#include "win32/Accessibility.h"

#include <string>
#include <vector>

namespace {
// An extended dialog template is a sequence of 16-bit words, each item aligned to
// 32 bits; texts are UTF-16 with a terminator, classes may be ordinals.
class TemplateWriter {
public:
    void Word(WORD w) { words.push_back(w); }
    void Dword(DWORD d) {
        // Low word first, the little-endian order in which the system reads a DWORD.
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void Text(const char16_t* text) {
        for (; text && *text; ++text) Word(static_cast<WORD>(*text));
        Word(0);
    }
    void Text(const char* text) {
        // Each byte becomes one unit, so only single-byte characters come out as written.
        for (; text && *text; ++text) Word(static_cast<unsigned char>(*text));
        Word(0);
    }
    void Ordinal(WORD ordinal) {
        // 0xFFFF followed by a predefined class atom, in place of a class name.
        Word(0xFFFF);
        Word(ordinal);
    }
    void Align() {
        // Pads to an even word count, which is a 4-byte boundary from the start of the vector; the
        // vector's storage is aligned at least that much.
        if (words.size() % 2) Word(0);
    }
    // Valid until the next write grows the vector; the dialog calls read it while t is still in
    // scope.
    const DLGTEMPLATE* Data() const { return reinterpret_cast<const DLGTEMPLATE*>(words.data()); }

private:
    std::vector<WORD> words;
};

// The system's predefined ordinals for the button, edit, static and combo box classes.
constexpr WORD kButtonClass = 0x0080, kEditClass = 0x0081, kStaticClass = 0x0082, kComboClass = 0x0085;

struct ControlClass {
    WORD windowClass;
    DWORD style;
};

// Returns the class and the kind-specific styles; StyleOf adds the general window styles.
ControlClass ClassOf(const ControlTemplate& c) {
    switch (c.kind) {
        case KindLabel: return {kStaticClass, SS_LEFT};
        case KindCenteredText: return {kStaticClass, SS_CENTER};
        case KindEdit: {
            DWORD style = ES_LEFT;
            if (c.style & StyleReadOnly) style |= ES_READONLY;
            if (c.style & StyleNumber) style |= ES_NUMBER;
            if (c.style & StylePassword) style |= ES_PASSWORD;
            if (c.style & StyleAutoHScroll) style |= ES_AUTOHSCROLL;
            return {kEditClass, style};
        }
        case KindMultiLineEdit: {
            // The single-line flags for number, password and scrolling are not read for this kind.
            DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
            if (c.style & StyleReadOnly) style |= ES_READONLY;
            return {kEditClass, style};
        }
        case KindPushButton: return {kButtonClass, BS_PUSHBUTTON};
        case KindDefaultPushButton: return {kButtonClass, BS_DEFPUSHBUTTON};
        case KindGroupBox: return {kButtonClass, BS_GROUPBOX};
        case KindDropDownList: return {kComboClass, CBS_DROPDOWNLIST};
        case KindDropDownCombo: return {kComboClass, CBS_DROPDOWN | CBS_AUTOHSCROLL};
        case KindCheckBox: return {kButtonClass, BS_AUTOCHECKBOX};
        case KindPicture: return {kStaticClass, SS_BITMAP | SS_CENTERIMAGE | SS_REALSIZECONTROL};
    }
    // Any kind outside the switch becomes a left-aligned label.
    return {kStaticClass, SS_LEFT};
}

DWORD StyleOf(const ControlTemplate& c) {
    DWORD style = WS_CHILD | ClassOf(c).style;
    if (!(c.style & StyleHidden)) style |= WS_VISIBLE;
    if (c.style & StyleTabStop) style |= WS_TABSTOP;
    if (c.style & StyleDisabled) style |= WS_DISABLED;
    if (c.style & StyleBorder) style |= WS_BORDER;
    if (c.style & StyleVScroll) style |= WS_VSCROLL;
    if (c.style & StyleHScroll) style |= WS_HSCROLL;
    return style;
}
}  // namespace

namespace {
void WriteTemplate(const DialogTemplate& tmpl, DWORD extraStyle, TemplateWriter& t) {
    // DS_SETFONT makes the system read the point size, weight, italic, charset and face after the
    // title. WS_EX_CONTROLPARENT lets the dialog manager's Tab enter child windows that hold
    // controls.
    DWORD style = WS_POPUP | DS_SETFONT | DS_MODALFRAME | extraStyle;
    DWORD exStyle = WS_EX_CONTROLPARENT;
    if (tmpl.title) {
        style |= WS_CAPTION;
    } else {
        style |= WS_BORDER;  // a splash: a frame, no caption
    }
    // The shell font follows the system's dialog font.
    if (std::string(tmpl.fontFamily) == "MS Shell Dlg") style |= DS_SHELLFONT;
    if (tmpl.style & DialogSystemMenu) style |= WS_SYSMENU;
    if (tmpl.style & DialogMinimizeBox) style |= WS_MINIMIZEBOX;
    if (tmpl.style & DialogCentered) style |= DS_CENTER;
    if (tmpl.style & DialogSystemModal) style |= DS_SYSMODAL;
    if (tmpl.style & DialogTopMost) exStyle |= WS_EX_TOPMOST;
    if (tmpl.style & DialogAppWindow) exStyle |= WS_EX_APPWINDOW;

    // Version 1 with the 0xFFFF signature marks a DLGTEMPLATEEX.
    t.Word(1);       // version
    t.Word(0xFFFF);  // extended
    t.Dword(0);      // help id
    t.Dword(exStyle);
    t.Dword(style);
    // Must equal the number of items written below.
    t.Word(static_cast<WORD>(tmpl.controlCount));
    // x and y are 0; DS_CENTER or the caller's own placement moves the window.
    t.Word(0);
    t.Word(0);
    t.Word(static_cast<WORD>(tmpl.cx));
    t.Word(static_cast<WORD>(tmpl.cy));
    t.Word(0);  // no menu: the main dialog sets its own
    t.Word(0);  // the dialog class
    t.Text(tmpl.title ? tmpl.title : u"");
    t.Word(static_cast<WORD>(tmpl.pointSize));
    t.Word(FW_NORMAL);
    // Italic FALSE in the low byte, charset in the high byte.
    t.Word(MAKEWORD(FALSE, DEFAULT_CHARSET));
    t.Text(tmpl.fontFamily);
    for (std::size_t i = 0; i < tmpl.controlCount; ++i) {
        const ControlTemplate& c = tmpl.controls[i];
        // Each DLGITEMTEMPLATEEX starts on a 4-byte boundary, while a title or a text before it
        // may end on any word.
        t.Align();
        t.Dword(0);  // help id
        t.Dword(0);  // extended style
        t.Dword(StyleOf(c));
        t.Word(static_cast<WORD>(c.x));
        t.Word(static_cast<WORD>(c.y));
        t.Word(static_cast<WORD>(c.cx));
        t.Word(static_cast<WORD>(c.cy));
        // The extended item's id is 32 bits; kNoId is written as -1.
        t.Dword(static_cast<DWORD>(c.id == kNoId ? -1 : c.id));
        t.Ordinal(ClassOf(c).windowClass);
        t.Text(c.text ? c.text : u"");
        // A zero extra count: no creation data follows.
        t.Word(0);  // no creation data
    }
}
}  // namespace

HWND CreateTemplateDialog(const DialogTemplate& tmpl, DLGPROC procedure, LPARAM param, DWORD extraStyle) {
    TemplateWriter t;
    WriteTemplate(tmpl, extraStyle, t);
    // The template is read during the call, so t may go once it returns; WM_INITDIALOG has already
    // run by then.
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), t.Data(), nullptr, procedure, param);
    // Naming relies on the child windows still being in template order.
    if (dialog) NameByLabels(dialog, tmpl);
    return dialog;
}

INT_PTR RunTemplateDialog(const DialogTemplate& tmpl, HWND owner, DLGPROC procedure, LPARAM param) {
    TemplateWriter t;
    // Every modal template dialog gets a thick frame and so can be resized; unlike
    // CreateTemplateDialog, this path names no controls by their labels.
    WriteTemplate(tmpl, WS_THICKFRAME, t);
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Data(), owner, procedure, param);
}

namespace {
// "Ctrl+Shift+S" as an accelerator entry.
ACCEL AcceleratorOf(const char* keys, int id) {
    // FVIRTKEY means key holds a virtual-key code; Ctrl and Shift found anywhere in the text add
    // their flags.
    ACCEL accel{FVIRTKEY, 0, static_cast<WORD>(id)};
    const std::string text = keys;
    if (text.find("Ctrl+") != std::string::npos) accel.fVirt |= FCONTROL;
    if (text.find("Shift+") != std::string::npos) accel.fVirt |= FSHIFT;
    // The key is what follows the last '+': "Ctrl+Shift+S" gives S, and "F5" gives F5.
    const std::string key = text.substr(text.rfind('+') == std::string::npos ? 0 : text.rfind('+') + 1);
    if (key.size() > 1 && key[0] == 'F') {
        // Function keys by number: F5 gives VK_F1 + 4. Other keys use their first character, which
        // for uppercase letters and digits equals the virtual-key code.
        accel.key = static_cast<WORD>(VK_F1 + std::stoi(key.substr(1)) - 1);
    } else {
        accel.key = static_cast<WORD>(key[0]);
    }
    return accel;
}
}  // namespace

HMENU BuildMainMenu(HACCEL* keys) {
    std::vector<ACCEL> shortcuts;
    HMENU bar = CreateMenu();
    HMENU current = nullptr;
    const char16_t* currentTitle = nullptr;
    for (std::size_t i = 0; i < kMainMenuCount; ++i) {
        const MenuItemTemplate& item = kMainMenu[i];
        // Compared by pointer: adjacent items that share a menu pointer share a popup, and any
        // change opens a new popup, so one menu's items must be adjacent.
        if (item.menu != currentTitle) {
            current = CreatePopupMenu();
            std::wstring title = L"&" + std::wstring(Wide(item.menu));
            AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(current), title.c_str());
            currentTitle = item.menu;
        }
        // An item without text becomes a separator.
        if (!item.text) {
            AppendMenuW(current, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::wstring text = Wide(item.text);
        const int at = MenuMnemonicAt(item.id);
        // The mnemonic position indexes the text, so 0 on Open gives &Open; a negative or
        // out-of-range position leaves no mnemonic.
        if (at >= 0 && at < static_cast<int>(text.size())) text.insert(static_cast<std::size_t>(at), 1, L'&');
        if (const char* keys = MenuShortcutKeys(item.id)) {
            // After a tab the menu shows the shortcut right-aligned, and the same keys become an
            // accelerator for the item's id.
            text += L'\t';
            for (; *keys; ++keys) text += static_cast<wchar_t>(*keys);
            shortcuts.push_back(AcceleratorOf(MenuShortcutKeys(item.id), item.id));
        }
        AppendMenuW(current, MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED), static_cast<UINT_PTR>(item.id),
                    text.c_str());
    }
    *keys = CreateAcceleratorTableW(shortcuts.data(), static_cast<int>(shortcuts.size()));
    // The caller owns the bar and the table written to *keys.
    return bar;
}
