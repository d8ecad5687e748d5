// path-entry.exe: setup's and the uninstaller's hand on the system PATH, which NSIS's
// strings (1024 characters) cannot hold whole: "path-entry add FOLDER" puts FOLDER at
// the PATH's end unless it is there, "path-entry remove FOLDER" takes it out. The
// value keeps its type (REG_EXPAND_SZ) and every other entry; running programs are
// told. Exit code 0 when the PATH is as asked, 1 when it could not be read or written
// (then it is unchanged), 2 for a wrong command line. Run as an administrator.
#include <windows.h>

#include <string>

#include "PathList.h"

namespace {
constexpr wchar_t kKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

bool ReadPath(HKEY key, std::wstring* path, DWORD* type) {
    DWORD size = 0;
    LONG e = RegQueryValueExW(key, L"Path", nullptr, type, nullptr, &size);
    if (e == ERROR_FILE_NOT_FOUND) {
        *type = REG_EXPAND_SZ;
        path->clear();
        return true;
    }
    if (e != ERROR_SUCCESS || (*type != REG_SZ && *type != REG_EXPAND_SZ)) return false;
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, L"Path", nullptr, type, reinterpret_cast<BYTE*>(&text[0]), &size) != ERROR_SUCCESS) {
        return false;
    }
    text.resize(wcsnlen(text.c_str(), text.size()));
    *path = text;
    return true;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 || (std::wstring(argv[1]) != L"add" && std::wstring(argv[1]) != L"remove") || !argv[2][0]) return 2;
    const bool add = std::wstring(argv[1]) == L"add";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) return 1;
    std::wstring path;
    DWORD type = REG_EXPAND_SZ;
    int code = 1;
    if (ReadPath(key, &path, &type)) {
        const std::wstring changed = add ? WithFolder(path, argv[2]) : WithoutFolder(path, argv[2]);
        code = 0;
        if (changed != path) {
            const DWORD bytes = static_cast<DWORD>((changed.size() + 1) * sizeof(wchar_t));
            code = RegSetValueExW(key, L"Path", 0, type, reinterpret_cast<const BYTE*>(changed.c_str()), bytes) ==
                           ERROR_SUCCESS
                       ? 0
                       : 1;
        }
    }
    RegCloseKey(key);
    if (code == 0) {
        // Explorer passes the new PATH to the programs it starts from now on.
        DWORD_PTR result = 0;
        SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                            SMTO_ABORTIFHUNG, 2000, &result);
    }
    return code;
}
