#pragma once
// The folders a file chooser must know, as the system names them (UTF-16): the user's
// own documents, where a chooser starts when nothing better is known, and the
// program's own folder, which a user cannot write once the program is installed.
// Per system (platform/posix, platform/win32). Any thread.
#include <string>

// Windows: the user's Documents folder; Linux: the home folder. Empty when the system
// names none.
std::u16string DocumentsFolder();
// The folder of the running program's file.
std::u16string ProgramFolder();
// Whether `folder` names a folder that exists.
bool FolderExists(const std::u16string& folder);
// Whether `path` is `folder` or lies within it, as this system compares names: Windows
// without regard to case, either slash and short names alike; Linux after following
// links. False when either is empty.
bool FolderWithin(const std::u16string& path, const std::u16string& folder);
