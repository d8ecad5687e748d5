/*
 * Checks the bounded text helpers: copies, appends and formatted writes that cut at capacity minus
 * one and report the cut, integer reading with clamping, and the repair of arbitrary bytes into
 * UTF-8 and JSON strings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "state/TextOps.h"

TEST(CopyText, copies_whole_or_cuts_at_capacity_minus_one) {
    struct Case {
        const char* source;
        std::size_t capacity;
        std::size_t maxSource;
        const char* expected;
        ErrorCode status;
    };
    const Case cases[] = {
        {"abcd", 5, 100, "abcd", kStatusOk},
        {"abcde", 5, 100, "abcd", kStatusInsufficientBuffer},
        {"abcdef", 100, 3, "abc", kStatusOk},
        {"", 1, 100, "", kStatusOk},
        {"a", 1, 100, "", kStatusInsufficientBuffer},
    };
    // maxSource limits how much of the source is read and capacity limits what is written; only a
    // cut by capacity is reported, so abcdef with maxSource 3 gives abc with kStatusOk.
    for (const Case& c : cases) {
        char dest[100];
        // The buffer is filled with x so that a missing terminator would show in the comparison.
        std::memset(dest, 'x', sizeof dest);
        EXPECT_EQ(CopyText(dest, c.capacity, c.source, c.maxSource), c.status) << c.source;
        EXPECT_STREQ(dest, c.expected) << c.source;
    }
    char dest[4] = "old";
    // A zero capacity is refused and the destination is left untouched.
    EXPECT_EQ(CopyText(dest, 0, "abc", 3), kStatusInvalidArg);
    EXPECT_STREQ(dest, "old");
}

TEST(CopyText, wide_form_cuts_alike) {
    char16_t dest[5];
    EXPECT_EQ(CopyText(dest, 5, u"abcde", 100), kStatusInsufficientBuffer);
    EXPECT_EQ(std::u16string(dest), u"abcd");
}

TEST(AppendText, appends_behind_the_end_of_a_100_character_buffer) {
    char dest[100] = "/Config/Mode ";
    // The capacity given is the whole buffer, not the room left after the existing text.
    EXPECT_EQ(AppendText(dest, "1", 100), kStatusOk);
    EXPECT_STREQ(dest, "/Config/Mode 1");

    std::string longValue(200, '7');
    // 200 characters cannot fit, so the result fills the buffer to 99 characters and reports the
    // cut.
    EXPECT_EQ(AppendText(dest, longValue.c_str(), 100), kStatusInsufficientBuffer);
    EXPECT_EQ(std::strlen(dest), 99u);

    char unterminated[100];
    std::memset(unterminated, 'x', sizeof unterminated);
    // A buffer with no terminator within capacity 1 is refused without any write, so byte 99 stays
    // x.
    EXPECT_EQ(AppendText(unterminated, "y", 1), kStatusInvalidArg);
    EXPECT_EQ(unterminated[99], 'x');
    char fine[100] = "a";
    // A capacity of 2147483647 is refused as invalid even though the text would fit.
    EXPECT_EQ(AppendText(fine, "b", 2147483647u), kStatusInvalidArg);
    EXPECT_STREQ(fine, "a");
}

TEST(FormatText, formats_and_reports_cuts) {
    char dest[100];
    EXPECT_EQ(FormatText(dest, 100, "%.2f", 12.5), kStatusOk);
    EXPECT_STREQ(dest, "12.50");
    // Capacity 4 keeps 123 and reports the cut rather than failing.
    EXPECT_EQ(FormatText(dest, 4, "%d", 123456), kStatusInsufficientBuffer);
    EXPECT_STREQ(dest, "123");
    EXPECT_EQ(FormatText(dest, 0, "%d", 1), kStatusInvalidArg);

    char16_t wide[32];
    EXPECT_EQ(FormatText(wide, 32, u"\\\\.\\COM%u", 7u), kStatusOk);
    EXPECT_EQ(std::u16string(wide), u"\\\\.\\COM7");
    EXPECT_EQ(FormatText(wide, 4, u"COM%u", 12u), kStatusInsufficientBuffer);
    EXPECT_EQ(std::u16string(wide), u"COM");
}

TEST(TextToInteger, reads_the_leading_number_like_atoi_without_overflow) {
    EXPECT_EQ(TextToInteger("20000"), 20000);
    EXPECT_EQ(TextToInteger(" -5x"), -5);
    EXPECT_EQ(TextToInteger(""), 0);
    EXPECT_EQ(TextToInteger("abc"), 0);
    // An overflowing number is clamped to 2147483647 instead of wrapping.
    EXPECT_EQ(TextToInteger("99999999999999999999"), 2147483647);
}

// Any bytes come out as valid UTF-8: well-formed sequences stay, every other byte is
// its Latin-1 character, as the controller's text is.
TEST(ValidUtf8, keeps_utf8_and_reads_other_bytes_as_latin1) {
    const std::pair<std::string, std::string> cases[] = {
        {"Temperature [\xc2\xb0" "C]", "Temperature [\xc2\xb0" "C]"},
        {"Pr\xfc" "fling", "Pr\xc3\xbc" "fling"},
        {"\xe2\x82", "\xc3\xa2\xc2\x82"},                 // a sequence cut short
        {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                 // overlong
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},     // a surrogate
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ValidUtf8(in), out) << in;
    EXPECT_EQ(JsonQuoted("Pr\xfc" "f\"\n"), "\"Pr\xc3\xbc" "f\\\"\\u000a\"");
}
