/*
 * Win32 answers for the test helpers: a wine check, UTF-8 paths, the null device and the process
 * id.
 */
#include "support/System.h"

#include <filesystem>
#include <windows.h>

bool UnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports wine_get_version, while Windows' own does not.
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::string NarrowPath(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string narrow(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &narrow[0], n, nullptr, nullptr);
    narrow.resize(static_cast<std::size_t>(n - 1));
    return narrow;
}

const char* NullDevice() { return "NUL"; }

unsigned long ProcessId() { return GetCurrentProcessId(); }
