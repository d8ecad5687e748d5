/*
 * Checks where file choosers open and which folders may be remembered, and the file names a save
 * proposes from the controller's firmware line and a day. The first test builds real folders under
 * the temp directory and inside the program folder and removes them at the end. The second test
 * fixes the clock through SetClockSource so the proposed day is known.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "frontend/FileLocations.h"
#include "platform/LocalTime.h"
#include "platform/UserFolders.h"
#include "state/SessionTexts.h"
#include "support/SharedState.h"

namespace fs = std::filesystem;

namespace {
#ifdef _WIN32
// Uppercases ASCII letters only, by subtracting 32 (a is 97, A is 65), so the program folder can
// be tried in another case.
std::u16string Upper(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    }
    return text;
}
#endif

// Builds noon local time; tm_mon counts from 0, so 11 is the twelfth month, and tm_isdst -1 lets
// mktime decide on daylight saving.
std::time_t TheEleventhOfDecember() {
    std::tm day{};
    day.tm_year = 2026 - 1900;
    day.tm_mon = 11;
    day.tm_mday = 11;
    day.tm_hour = 12;
    day.tm_isdst = -1;
    return std::mktime(&day);
}
}  // namespace

// A chooser starts where the user keeps files: the folder asked for while it exists,
// never the program's own folder (the installation, which a user cannot write) or
// one within it, else Documents (Linux: home).
TEST(FileLocations, a_chooser_starts_in_a_folder_the_user_can_write) {
    const std::u16string documents = DocumentsFolder();
    ASSERT_FALSE(documents.empty());
    ASSERT_TRUE(FolderExists(documents));
    const fs::path mine = fs::temp_directory_path() / "zl-file-locations";
    fs::create_directories(mine / "inner");
    const std::u16string program = ProgramFolder();
    ASSERT_TRUE(FolderExists(program));
    // A folder inside the program folder, to show that anything within the installation is turned
    // down too.
    const fs::path inside = fs::path(program) / "zl-file-locations-inside";
    fs::create_directories(inside);

    const struct {
        std::u16string wanted;
        std::u16string start;
        bool remembered;
    } cases[] = {
        {mine.u16string(), mine.u16string(), true},
        {(mine / "inner").u16string(), (mine / "inner").u16string(), true},
        {u"", documents, false},
        {(mine / "gone").u16string(), documents, true},
        {program, documents, false},
        {program + u"/", documents, false},
        {inside.u16string(), documents, false},
#ifdef _WIN32
        {Upper(program), documents, false},  // Windows names a folder in any case
#endif
    };
    // A missing folder may still be remembered, yet the chooser falls back to Documents. The
    // program folder, with or without a trailing slash, and any folder within it is neither used
    // nor remembered.
    for (const auto& c : cases) {
        EXPECT_EQ(ChooserFolder(c.wanted), c.start) << fs::path(c.wanted).string();
        EXPECT_EQ(MayRememberFolder(c.wanted), c.remembered) << fs::path(c.wanted).string();
    }
    // Documents itself may be remembered.
    EXPECT_TRUE(MayRememberFolder(documents));
    fs::remove_all(mine);
    fs::remove_all(inside);
}

// A save proposes the controller's model and the day, never its firmware line.
TEST(FileLocations, a_save_proposes_the_model_and_the_day) {
    std::tm day{};
    day.tm_year = 2026 - 1900;
    day.tm_mon = 11;
    day.tm_mday = 11;
    const struct {
        const char* line;
        std::u16string parameters;
    } cases[] = {
        {"Firmware-Version ZL-500-40K 1.10", u"ZL-500-40K 2026-12-11.xml"},
        {"Firmware-Version ZL-250-20K 1.02", u"ZL-250-20K 2026-12-11.xml"},
        {"Not connected!", u"ZL-500-40K 2026-12-11.xml"},
        {"", u"ZL-500-40K 2026-12-11.xml"},
        {"Firmware-Version ZL-5/0\\0 1.10", u"ZL-500-40K 2026-12-11.xml"},  // no name of a path
        {"Firmware-Version ZL-500\xb5 1.10", u"ZL-500-40K 2026-12-11.xml"},
    };
    // The model is the second word of a Firmware-Version line. A line that does not fit, a model
    // with a slash or backslash, or a non-ASCII byte falls back to ZL-500-40K.
    for (const auto& c : cases) EXPECT_EQ(SuggestedFileName(SavedFile::Parameters, c.line, day), c.parameters) << c.line;
    const std::pair<SavedFile, std::u16string> kinds[] = {
        {SavedFile::Traffic, u"ZL-500-40K traffic 2026-12-11.txt"},
        {SavedFile::TrendCsv, u"ZL-500-40K trend 2026-12-11.csv"},
        {SavedFile::TrendPng, u"ZL-500-40K trend 2026-12-11.png"},
    };
    // Each kind adds its own word and extension after the model and the day.
    for (const auto& [kind, name] : kinds) EXPECT_EQ(SuggestedFileName(kind, "Firmware-Version ZL-500-40K 1.10", day), name);

    // Today, from the session's firmware line.
    ResetSharedState();
    // The form without arguments reads the info line slot and the clock source, so both are set
    // here and reset afterwards.
    SetSessionText(SlotInfoLine, u"Firmware-Version ZL-500-40K 1.10");
    SetClockSource(TheEleventhOfDecember);
    EXPECT_EQ(SuggestedFileName(SavedFile::Parameters), u"ZL-500-40K 2026-12-11.xml");
    SetClockSource(nullptr);
    ResetSharedState();
}
