#pragma once
// Help > User guide on Windows: the Windows guide, installed beside the program, opened
// in the user's browser from there (nothing is written anywhere). User interface
// thread only.
#include <windows.h>

#include <string>

class Prompts;

// The guide's name in the program's folder (setup installs it, the build puts it there).
constexpr wchar_t kUserGuideFile[] = L"User guide.html";

// The guide beside the running program.
std::wstring UserGuidePath();

// Opens it, or says why it cannot.
void ShowUserGuide(HWND owner, Prompts& prompts);
