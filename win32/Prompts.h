#pragma once
// The shared logic's questions and notices as Windows message boxes and the common
// file dialogs. User interface thread only.
#include <windows.h>

#include <string>

#include "frontend/DialogView.h"

class WindowPrompts : public Prompts {
public:
    explicit WindowPrompts(HWND owner = nullptr) : owner(owner) {}
    void Attach(HWND window) { owner = window; }
    void ShowWarning(const char16_t* text) override;
    bool AskYesNo(unsigned textId, bool yesByDefault) override;
    bool ChooseFile(bool save, const char16_t* title, std::string* path) override;

private:
    HWND owner;
};

// The program's own caption, string 135.
const wchar_t* Caption();

// The core names files in the system's code page: a name it cannot spell would be
// another file's. False for such a path, which is refused, and said so with the
// notice `textId` and the reason (ShowCodePageRefusal).
bool CodePagePath(const wchar_t* path, std::string* narrow);
void ShowCodePageRefusal(HWND owner, unsigned textId);

// The Save dialog for a window's own file (the traffic, the trend's CSV and PNG): it
// starts where parameter files go and proposes `name` (may be empty). False when the
// user cancelled or the name was refused (said so, with the notice for a failed save).
bool ChooseSaveFile(HWND owner, const wchar_t* filter, const wchar_t* extension, const std::u16string& name,
                    std::string* path);
