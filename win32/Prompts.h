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

// The core names files in UTF-8, whatever the system's code page. False only for a
// name with half of a UTF-16 pair, which UTF-8 cannot spell (a replacement character
// would name another file); it is refused, said so with the notice `textId` and the
// reason (ShowNameRefusal).
bool Utf8Path(const wchar_t* path, std::string* utf8);
void ShowNameRefusal(HWND owner, unsigned textId);

// The Save dialog for a window's own file (the traffic, the trend's CSV and PNG): it
// starts where parameter files go and proposes `name` (may be empty). False when the
// user cancelled or the name was refused (said so, with the notice for a failed save).
bool ChooseSaveFile(HWND owner, const wchar_t* filter, const wchar_t* extension, const std::u16string& name,
                    std::string* path);
