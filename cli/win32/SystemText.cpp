#include "cli/SystemText.h"

#include <algorithm>
#include <cerrno>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include "state/TextOps.h"

namespace {
std::string Utf8OfWide(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return std::string();
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

std::wstring WideOf(const std::string& utf8, UINT codePage) {
    const int n = MultiByteToWideChar(codePage, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
    return wide;
}
}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        // The C runtime split the same line; should the two ever disagree, its split holds.
        if (count == argc) {
            for (int i = 0; i < count; ++i) arguments.push_back(Utf8OfWide(wide[i]));
        }
        LocalFree(wide);
    }
    if (static_cast<int>(arguments.size()) != argc) {
        arguments.clear();
        for (int i = 0; i < argc; ++i) arguments.push_back(Utf8OfWide(WideOf(argv[i], CP_ACP).c_str()));
    }
    return arguments;
}

bool FileSystemPath(const std::string& name, std::string* path) {
    // The core names files in UTF-8 and calls the wide functions: any name Windows takes.
    if (!name.empty() &&
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), nullptr, 0) <= 0) {
        return false;
    }
    *path = name;
    return true;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
    // fopen would read the name in the code page, which may not hold it.
    const std::wstring wide = WideOf(path, CP_UTF8), wideMode = WideOf(mode, CP_UTF8);
    if (wide.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    return _wfopen(wide.c_str(), wideMode.c_str());
}

bool WriteText(std::FILE* stream, const std::string& text) {
    const std::string utf8 = ValidUtf8(text);
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
        return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size() && std::fflush(stream) == 0;
    }
    // A console shows its code page's characters from bytes: the wide call shows them all.
    if (std::fflush(stream) != 0) return false;
    const std::wstring wide = WideOf(utf8, CP_UTF8);
    for (std::size_t done = 0; done < wide.size();) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
        if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0) {
            errno = EIO;
            return false;
        }
        done += written;
    }
    return true;
}
