/*
 * Maps a Windows-style port name to a Linux device path. An absolute path after any "\\.\" is
 * converted from UTF-16 to UTF-8 as it stands. A COMn name goes first to its ZL_CONFIG_PORTS entry
 * and otherwise to the fixed /dev table.
 */
#include "platform/DeviceNames.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {
// UTF-16 to UTF-8; false when it does not fit.
bool ToUtf8(const char16_t* text, char* out, std::size_t capacity) {
    std::size_t n = 0;
    auto put = [&](unsigned char c) {
        // One byte always stays free for the terminator, so a text of 5 bytes needs a capacity of
        // 6.
        if (n + 1 >= capacity) return false;
        out[n++] = static_cast<char>(c);
        return true;
    };
    for (; *text; ++text) {
        std::uint32_t c = *text;
        // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x1F600,
        // which is written as four bytes.
        if (c >= 0xD800 && c <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
            ++text;
        }
        bool ok = true;
        if (c < 0x80) {
            ok = put(static_cast<unsigned char>(c));
        } else if (c < 0x800) {
            ok = put(0xC0 | (c >> 6)) && put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            ok = put(0xE0 | (c >> 12)) && put(0x80 | ((c >> 6) & 0x3F)) && put(0x80 | (c & 0x3F));
        } else {
            ok = put(0xF0 | (c >> 18)) && put(0x80 | ((c >> 12) & 0x3F)) &&
                 put(0x80 | ((c >> 6) & 0x3F)) && put(0x80 | (c & 0x3F));
        }
        if (!ok) return false;
    }
    // Only an empty text reaches here with capacity 0, since put refuses every byte in that case.
    if (capacity == 0) return false;
    out[n] = 0;
    return true;
}

}  // namespace

bool DefaultComDeviceName(unsigned number, char* name, std::size_t capacity) {
    const char* base = nullptr;
    unsigned index = 0;
    if (number >= 1 && number <= 32) {
        base = "ttyS";
        index = number - 1;
    } else if (number >= 33 && number <= 64) {
        base = "ttyUSB";
        index = number - 33;
    } else if (number >= 65 && number <= 96) {
        base = "ttyACM";
        index = number - 65;
    } else {
        return false;
    }
    // COM33 gives ttyUSB0; a name cut short by the capacity gives false.
    int n = std::snprintf(name, capacity, "%s%u", base, index);
    return n > 0 && static_cast<std::size_t>(n) < capacity;
}

bool ComPortLink(unsigned number, char* path, std::size_t capacity) {
    const char* dir = std::getenv("ZL_CONFIG_PORTS");
    if (!dir || capacity == 0) return false;
    int n = std::snprintf(path, capacity, "%s/COM%u", dir, number);
    struct stat info;
    // lstat does not follow the link, so an entry that leads nowhere still counts; on failure path
    // is left empty.
    if (n > 0 && static_cast<std::size_t>(n) < capacity && lstat(path, &info) == 0) return true;
    path[0] = 0;
    return false;
}

bool ResolveDeviceName(const char16_t* name, char* path, std::size_t capacity) {
    if (capacity == 0) return false;
    path[0] = 0;
    const char16_t* rest = WithoutDevicePrefix(name);
    if (rest[0] == u'/') return ToUtf8(rest, path, capacity);

    unsigned number = ComNumber(rest);
    if (number == 0) return false;
    if (ComPortLink(number, path, capacity)) return true;
    // 32 bytes hold the longest name in the table, "ttyUSB31".
    char device[32];
    if (!DefaultComDeviceName(number, device, sizeof device)) return false;
    int n = std::snprintf(path, capacity, "/dev/%s", device);
    return n > 0 && static_cast<std::size_t>(n) < capacity;
}
