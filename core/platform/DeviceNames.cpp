/*
 * Recognises COM port names on any platform. ComNumber parses the number and WithoutDevicePrefix
 * skips a leading "\\.\". CanonicalPortName combines the two to rewrite a loosely typed port name
 * while keeping any prefix.
 */
#include "platform/DeviceNames.h"

#include <string>

unsigned ComNumber(const char16_t* name) {
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? c - 32 : c; };
    // A shorter name stops at its terminator, which never matches a letter, so no character past
    // the end is read.
    if (upper(name[0]) != u'C' || upper(name[1]) != u'O' || upper(name[2]) != u'M') return 0;
    const char16_t* digits = name + 3;
    if (*digits < u'1' || *digits > u'9') return 0;
    unsigned number = 0;
    for (int i = 0; digits[i]; ++i) {
        // When i reaches 3 the name has a fourth digit, so "COM1000" gives 0 and the largest
        // result is 999.
        if (i >= 3 || digits[i] < u'0' || digits[i] > u'9') return 0;
        number = number * 10 + static_cast<unsigned>(digits[i] - u'0');
    }
    return number;
}

const char16_t* WithoutDevicePrefix(const char16_t* name) {
    const char16_t prefix[] = u"\\\\.\\";
    for (int i = 0; i < 4; ++i) {
        if (name[i] != prefix[i]) return name;
    }
    return name + 4;
}

std::u16string CanonicalPortName(const char16_t* name) {
    const char16_t* rest = WithoutDevicePrefix(name);
    std::u16string bare = rest;
    const std::size_t first = bare.find_first_not_of(u" \t");
    const std::size_t last = bare.find_last_not_of(u" \t");
    bare = first == std::u16string::npos ? std::u16string() : bare.substr(first, last - first + 1);
    if (!bare.empty() && bare.back() == u':') bare.pop_back();
    const unsigned number = ComNumber(bare.c_str());
    if (number == 0) return name;
    std::u16string canonical(name, static_cast<std::size_t>(rest - name));
    canonical += u"COM";
    for (char c : std::to_string(number)) canonical += static_cast<char16_t>(c);
    return canonical;
}
