#pragma once
// The system PATH as setup changes it for zl-cli: one folder added or taken out, every
// other entry kept as it was, in its order and spelling. Windows compares folders
// without regard to case, with or without a closing backslash. Pure functions.
#include <string>

// `path` with `folder` at its end, unless an entry names it already.
std::wstring WithFolder(const std::wstring& path, const std::wstring& folder);
// `path` without the entries that name `folder`.
std::wstring WithoutFolder(const std::wstring& path, const std::wstring& folder);
