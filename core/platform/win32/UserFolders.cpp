/*
 * Windows forms of the same four folder functions: the Documents known folder, the executable's
 * folder, a directory test and a containment test. UTF-16 text reaches the wide API by
 * reinterpreting char16_t as wchar_t, since both are 16 bits on Windows. FolderWithin compares the
 * output of Comparable, which makes a path full, long-form, backslash-separated and free of a
 * closing separator. The comparison is ordinal and ignores case.
 */
#include "platform/UserFolders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace {
const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
std::u16string Text(const std::wstring& wide) { return std::u16string(wide.begin(), wide.end()); }

// The full, long form of a path without a closing separator: "C:\PROGRA~1\ZL-Config\"
// and "c:/program files/zl-config" are the same folder.
std::wstring Comparable(const std::u16string& path) {
    std::wstring full(MAX_PATH, L'\0');
    DWORD n = GetFullPathNameW(Wide(path), static_cast<DWORD>(full.size()), &full[0], nullptr);
    // When the buffer is too small, the call returns the size it needs with the terminator
    // included, so one retry with that size is enough.
    if (n >= full.size()) {
        full.resize(n);
        n = GetFullPathNameW(Wide(path), static_cast<DWORD>(full.size()), &full[0], nullptr);
    }
    if (n == 0 || n >= full.size()) return std::wstring();
    full.resize(n);
    std::wstring longForm(32768, L'\0');
    const DWORD m = GetLongPathNameW(full.c_str(), &longForm[0], static_cast<DWORD>(longForm.size()));
    if (m > 0 && m < longForm.size()) full.assign(longForm.c_str(), m);
    for (wchar_t& c : full) {
        if (c == L'/') c = L'\\';
    }
    while (full.size() > 3 && full.back() == L'\\') full.pop_back();
    return full;
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
               CSTR_EQUAL;
}
}  // namespace

std::u16string DocumentsFolder() {
    PWSTR path = nullptr;
    std::u16string folder;
    if (SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &path) == S_OK && path) folder = Text(path);
    CoTaskMemFree(path);
    return folder;
}

std::u16string ProgramFolder() {
    std::wstring file(MAX_PATH, L'\0');
    for (;;) {
        // A truncated name returns the buffer's full size, so an n equal to the size means trying
        // again with double the room.
        const DWORD n = GetModuleFileNameW(nullptr, &file[0], static_cast<DWORD>(file.size()));
        if (n == 0) return std::u16string();
        if (n < file.size()) {
            file.resize(n);
            break;
        }
        file.resize(file.size() * 2);
    }
    return Text(file.substr(0, file.find_last_of(L"\\/")));
}

bool FolderExists(const std::u16string& folder) {
    const DWORD attributes = folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Wide(folder));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderWithin(const std::u16string& path, const std::u16string& folder) {
    if (path.empty() || folder.empty()) return false;
    const std::wstring inner = Comparable(path), outer = Comparable(folder);
    if (inner.empty() || outer.empty()) return false;
    if (SameText(inner, outer)) return true;
    // Only a drive root such as "C:\" already ends in a separator. The added one stops "C:\Data2"
    // from counting as within "C:\Data".
    const std::wstring prefix = outer.back() == L'\\' ? outer : outer + L'\\';
    return inner.size() > prefix.size() && SameText(inner.substr(0, prefix.size()), prefix);
}
