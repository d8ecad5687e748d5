/*
 * Finds the user guide beside the running program and opens it with the shell's handler for HTML.
 * A missing file, or one the shell cannot open, gives a warning naming the path instead.
 */
#include "win32/UserGuide.h"

#include <shellapi.h>

#include <string>

#include "frontend/DialogView.h"
#include "platform/UserFolders.h"

std::wstring UserGuidePath() {
    const std::u16string folder = ProgramFolder();
    // Each UTF-16 unit is copied into a wchar_t, which on Windows is the same unit.
    return std::wstring(folder.begin(), folder.end()) + L"\\" + kUserGuideFile;
}

void ShowUserGuide(HWND owner, Prompts& prompts) {
    const std::wstring path = UserGuidePath();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const std::wstring text = L"The user guide could not be opened: " + path + L" is missing. Install ZL-Config again.";
        prompts.ShowWarning(reinterpret_cast<const char16_t*>(text.c_str()));
        return;
    }
    // ShellExecuteW returns 32 or less on failure.
    if (reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) <= 32) {
        // Where it is, for a browser started by hand.
        const std::wstring text = L"The user guide could not be opened: no program here shows HTML files. It is " + path + L".";
        prompts.ShowWarning(reinterpret_cast<const char16_t*>(text.c_str()));
    }
}
