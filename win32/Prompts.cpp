/*
 * Implements the Prompts interface with message boxes and the common Open and Save dialogs, each
 * owned by ProgramTopWindow so that it opens above a top-most dialog. Text moves between the
 * core's char16_t or UTF-8 and Windows' wchar_t: Wide and TextOf pass the 16-bit units through,
 * while Utf8Path and WideOfUtf8 convert to and from UTF-8. ChooseFile picks its starting folder
 * and proposed name from the shared chooser record, the caller's path or the remembered folder.
 * Afterwards it remembers the chosen folder when MayRememberFolder allows.
 */
#include "win32/Prompts.h"

#include <commdlg.h>

#include <string>

#include "frontend/FileLocations.h"
#include "resources/StringTable.h"
#include "state/ControlBlock.h"
#include "win32/DialogBuilder.h"
#include "win32/HiddenWindow.h"
#include "win32/Registry.h"

const wchar_t* Caption() {
    // The caption is filled on the first call and reused after that; the returned pointer stays
    // valid for the whole run.
    static char16_t caption[64];  // user interface thread only
    if (!caption[0]) LoadString(135, caption, 64);
    return Wide(caption);
}

void WindowPrompts::ShowWarning(const char16_t* text) {
    // Owned by the top-most dialog (the login dialog, the About box) while one shows:
    // owned by a window below it, the box would open behind it and the program would
    // look frozen. Closing it gives the owner its keyboard back.
    MessageBoxW(ProgramTopWindow(owner), Wide(text), Caption(), MB_OK | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
}

bool WindowPrompts::AskYesNo(unsigned textId, bool yesByDefault) {
    char16_t text[1000];
    LoadString(textId, text, 1000);
    // yesByDefault chooses which button Enter presses.
    const UINT type = MB_YESNO | MB_ICONQUESTION | (yesByDefault ? MB_DEFBUTTON1 : MB_DEFBUTTON2);
    return MessageBoxW(ProgramTopWindow(owner), Wide(text), Caption(), type) == IDYES;
}

namespace {
std::wstring WideOfUtf8(const char* text) {
    // The first call only measures. With length -1 the count includes the terminating null, so
    // "ab" gives 3; resize then drops the null, leaving 2. A failed conversion gives an empty
    // string.
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], n);
    wide.resize(static_cast<std::size_t>(n - 1));
    return wide;
}

// Each 16-bit unit is copied unchanged; wchar_t is 16 bits on Windows, so UTF-16 passes through as
// it is.
std::u16string TextOf(const std::wstring& wide) { return std::u16string(wide.begin(), wide.end()); }

// "ZL-Config XML\0*.xml\0All\0*.*\0\0" from the shared chooser record.
std::wstring FilterOf(const FileChooserRecord& record) {
    // Each name and each pattern is followed by a null, and one more null ends the list, as
    // lpstrFilter expects. Appending the character L'\0' keeps the embedded nulls. Only the
    // record's first two entries are used.
    std::wstring filter;
    for (int i = 0; i < 2; ++i) {
        filter += WideOfUtf8(record.filterNames[i]) + L'\0';
        filter += WideOfUtf8(record.filterPatterns[i]) + L'\0';
    }
    return filter + L'\0';
}
}  // namespace

bool Utf8Path(const wchar_t* path, std::string* utf8) {
    // WC_ERR_INVALID_CHARS makes the conversion fail instead of substituting a character, so a
    // lone surrogate gives 0 and false, and *utf8 is left untouched.
    const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, path, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, path, -1, &text[0], n, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(n - 1));
    *utf8 = text;
    return true;
}

void ShowNameRefusal(HWND owner, unsigned textId) {
    char16_t text[1000];
    LoadString(textId, text, 1000);
    std::wstring message = Wide(text);
    message += L"\nThe file name holds a character that is not valid Unicode.";
    MessageBoxW(owner, message.c_str(), Caption(), MB_OK | MB_ICONWARNING | MB_TOPMOST);
}

bool WindowPrompts::ChooseFile(bool save, const char16_t* title, std::string* path) {
    // The current file where it is (its name alone where its folder is not offered),
    // else the folder of the last file; a save proposes a name. Without a folder the
    // dialog would start in the working folder, the installation's.
    std::wstring wanted = Registry::Recall(RememberedItem::Folder);
    std::u16string name = save ? SuggestedFileName(SavedFile::Parameters) : std::u16string();
    // The chooser record's path wins over the caller's. When both are empty, the remembered folder
    // and the suggested name stand.
    const char* proposed = fileChooser.path[0] != 0 ? fileChooser.path : path->c_str();
    if (proposed[0] != 0) {
        const std::wstring current = WideOfUtf8(proposed);
        const std::size_t slash = current.find_last_of(L"\\/");
        // "C:\data\set.xml" splits at its last backslash into the folder "C:\data\" and the name
        // "set.xml". A bare "set.xml" leaves no folder, and ChooserFolder decides the start.
        wanted = slash == std::wstring::npos ? std::wstring() : current.substr(0, slash + 1);
        name = TextOf(current.substr(slash == std::wstring::npos ? 0 : slash + 1));
    }
    const std::u16string folder = ChooserFolder(TextOf(wanted));
    // The buffer goes both ways: it holds the proposed name on entry and the chosen full path on
    // return.
    std::wstring file(32768, L'\0');  // the longest path Windows has
    file.replace(0, name.size(), Wide(name.c_str()));
    const std::wstring filter = FilterOf(fileChooser);
    OPENFILENAMEW chooser{};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = ProgramTopWindow(owner);
    chooser.lpstrFilter = filter.c_str();
    chooser.nFilterIndex = static_cast<DWORD>(fileChooser.filterIndex);
    chooser.lpstrFile = &file[0];
    chooser.nMaxFile = static_cast<DWORD>(file.size());
    chooser.lpstrInitialDir = folder.empty() ? nullptr : Wide(folder.c_str());
    chooser.lpstrTitle = title ? Wide(title) : nullptr;
    // OFN_NOCHANGEDIR keeps the process's working folder from following the user's browsing.
    chooser.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (save) {
        chooser.Flags |= OFN_OVERWRITEPROMPT;
        chooser.lpstrDefExt = L"xml";
    } else {
        chooser.Flags |= OFN_FILEMUSTEXIST;
    }
    // A cancel and a dialog failure both end here with false, and path is unchanged.
    if (!(save ? GetSaveFileNameW(&chooser) : GetOpenFileNameW(&chooser))) return false;
    const std::wstring chosen = chooser.lpstrFile;
    if (!Utf8Path(chosen.c_str(), path)) {
        ShowNameRefusal(ProgramTopWindow(owner), save ? 143 : 147);
        return false;
    }
    // nFileOffset is the index of the file name within the path, so this is the folder with its
    // trailing separator.
    const std::wstring chosenFolder = chosen.substr(0, chooser.nFileOffset);
    if (MayRememberFolder(TextOf(chosenFolder))) Registry::Remember(RememberedItem::Folder, chosenFolder.c_str());
    return true;
}

bool ChooseSaveFile(HWND owner, const wchar_t* filter, const wchar_t* extension, const std::u16string& name,
                    std::string* path) {
    // This always starts from the remembered folder and never remembers a new one.
    const std::u16string folder = ChooserFolder(TextOf(Registry::Recall(RememberedItem::Folder)));
    std::wstring file(32768, L'\0');  // the longest path Windows has
    file.replace(0, name.size(), Wide(name.c_str()));
    OPENFILENAMEW chooser{};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = owner;
    chooser.lpstrFilter = filter;
    chooser.lpstrFile = &file[0];
    chooser.nMaxFile = static_cast<DWORD>(file.size());
    chooser.lpstrInitialDir = folder.empty() ? nullptr : Wide(folder.c_str());
    chooser.lpstrDefExt = extension;
    chooser.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&chooser)) return false;
    if (!Utf8Path(chooser.lpstrFile, path)) {
        ShowNameRefusal(owner, 143);
        return false;
    }
    return true;
}
