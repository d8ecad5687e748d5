/*
 * Splits a semicolon-separated PATH into entries and compares each with the folder once spaces,
 * surrounding quotes and closing slashes are trimmed and case is folded. WithFolder appends the
 * folder only when no entry matches; WithoutFolder rejoins every other entry unchanged.
 */
#include "PathList.h"

#include <cwctype>
#include <vector>

namespace {
std::vector<std::wstring> Entries(const std::wstring& path) {
    std::vector<std::wstring> entries;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find(L';', start);
        // Empty entries are kept, so "a;;b" gives three and rejoining restores every separator.
        entries.push_back(path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return entries;
}

// "C:\Program Files\ZL-Config\" and "c:\program files\zl-config" are one folder; a
// quoted entry is the folder inside the quotes.
std::wstring Comparable(std::wstring entry) {
    while (!entry.empty() && entry.back() == L' ') entry.pop_back();
    while (!entry.empty() && entry.front() == L' ') entry.erase(0, 1);
    if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"') entry = entry.substr(1, entry.size() - 2);
    while (entry.size() > 3 && (entry.back() == L'\\' || entry.back() == L'/')) entry.pop_back();
    for (wchar_t& c : entry) c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(c));
    return entry;
}
}  // namespace

std::wstring WithFolder(const std::wstring& path, const std::wstring& folder) {
    for (const std::wstring& entry : Entries(path)) {
        if (Comparable(entry) == Comparable(folder)) return path;
    }
    if (path.empty()) return folder;
    // A PATH already ending in ';' gets no second one: "a;" plus "b" gives "a;b".
    return path + (path.back() == L';' ? L"" : L";") + folder;
}

std::wstring WithoutFolder(const std::wstring& path, const std::wstring& folder) {
    std::wstring kept;
    bool first = true;
    bool removed = false;
    for (const std::wstring& entry : Entries(path)) {
        if (!entry.empty() && Comparable(entry) == Comparable(folder)) {
            removed = true;
            continue;
        }
        kept += (first ? L"" : L";") + entry;
        first = false;
    }
    // When nothing matched, the input comes back exactly, so comparing it with the original shows
    // no change.
    return removed ? kept : path;
}
