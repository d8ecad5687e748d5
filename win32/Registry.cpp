/*
 * Keeps the program's remembered values under HKEY_CURRENT_USER\Software\ZL-Config: the strings
 * named by RememberedItem, and the main window's position as two DWORDs. Reads fail quietly, to an
 * empty string or no position. Writes create the key when it is missing and give up silently when
 * they cannot. RegistryMemory adapts the string calls to the core's char16_t text.
 */
#include "win32/Registry.h"

#include "state/TextOps.h"

namespace {
constexpr wchar_t kKey[] = L"Software\\ZL-Config";

const wchar_t* NameOf(RememberedItem item) {
    switch (item) {
        case RememberedItem::Port: return L"Port";
        case RememberedItem::UserName: return L"UserName";
        case RememberedItem::Folder: return L"Folder";
        case RememberedItem::FastDialogue: return L"FastDialogue";
    }
    return L"";
}

bool ReadValue(const wchar_t* name, DWORD type, void* data, DWORD* size) {
    // RegGetValueW checks the stored type, so a value kept with another type reads as missing. For
    // strings it also guarantees a terminating null.
    return RegGetValueW(HKEY_CURRENT_USER, kKey, name, type == REG_SZ ? RRF_RT_REG_SZ : RRF_RT_REG_DWORD, nullptr,
                        data, size) == ERROR_SUCCESS;
}

void WriteValue(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;  // nothing remembered this time: the program works as on a first start
    }
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}
}  // namespace

namespace Registry {
std::wstring Recall(RememberedItem item) {
    wchar_t text[1024];
    // The size is in bytes, 2048 for 1024 characters. A longer value fails with ERROR_MORE_DATA
    // and reads as empty.
    DWORD size = sizeof text;
    return ReadValue(NameOf(item), REG_SZ, text, &size) ? std::wstring(text) : std::wstring();
}

void Remember(RememberedItem item, const wchar_t* text) {
    // The size is in bytes and includes the null: "COM3" gives (4+1)*2 = 10.
    WriteValue(NameOf(item), REG_SZ, text, static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(wchar_t)));
}

std::optional<POINT> MainPosition() {
    DWORD x = 0, y = 0, size = sizeof x;
    if (!ReadValue(L"WindowX", REG_DWORD, &x, &size)) return std::nullopt;
    size = sizeof y;
    if (!ReadValue(L"WindowY", REG_DWORD, &y, &size)) return std::nullopt;
    // The cast goes through int so that a negative coordinate, stored as its two's-complement
    // DWORD, comes back negative, as for a monitor left of the primary one at x = -1920.
    return POINT{static_cast<LONG>(static_cast<int>(x)), static_cast<LONG>(static_cast<int>(y))};
}

void SetMainPosition(POINT position) {
    const DWORD x = static_cast<DWORD>(position.x), y = static_cast<DWORD>(position.y);
    WriteValue(L"WindowX", REG_DWORD, &x, sizeof x);
    WriteValue(L"WindowY", REG_DWORD, &y, sizeof y);
}
}  // namespace Registry

void RegistryMemory::Recall(RememberedItem item, char16_t* text, std::size_t capacity) {
    const std::wstring value = Registry::Recall(item);
    // value.size() counts wchar_t units, which match char16_t units one for one on Windows.
    CopyText(text, capacity, reinterpret_cast<const char16_t*>(value.c_str()), value.size());
}

void RegistryMemory::Remember(RememberedItem item, const char16_t* text) {
    Registry::Remember(item, reinterpret_cast<const wchar_t*>(text));
}
