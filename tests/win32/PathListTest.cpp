#include <gtest/gtest.h>

#include <string>

#include "PathList.h"

// Setup adds its folder to the PATH once, and the uninstaller takes out exactly it,
// however it is spelt there; every other entry stays as the user had it.
TEST(PathList, one_folder_in_and_out_the_rest_as_it_was) {
    const std::wstring folder = L"C:\\Program Files\\ZL-Config";
    const struct {
        std::wstring path, added, removed;
    } cases[] = {
        {L"C:\\Windows", L"C:\\Windows;" + folder, L"C:\\Windows"},
        {L"", folder, L""},
        {L"C:\\Windows;", L"C:\\Windows;" + folder, L"C:\\Windows;"},
        {L"C:\\Windows;c:\\program files\\zl-config\\;%USERPROFILE%\\bin", L"C:\\Windows;c:\\program files\\zl-config\\;%USERPROFILE%\\bin",
         L"C:\\Windows;%USERPROFILE%\\bin"},
        {L"\"C:\\Program Files\\ZL-Config\";C:\\Tools", L"\"C:\\Program Files\\ZL-Config\";C:\\Tools", L"C:\\Tools"},
        {L"C:\\Program Files\\ZL-Config Old;C:\\Tools", L"C:\\Program Files\\ZL-Config Old;C:\\Tools;" + folder,
         L"C:\\Program Files\\ZL-Config Old;C:\\Tools"},
        {L"C:\\A;;C:\\B", L"C:\\A;;C:\\B;" + folder, L"C:\\A;;C:\\B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithFolder(c.path, folder), c.added) << std::string(c.path.begin(), c.path.end());
        EXPECT_EQ(WithoutFolder(c.path, folder), c.removed) << std::string(c.path.begin(), c.path.end());
    }
    // A PATH longer than any of setup's own strings keeps every character.
    std::wstring longPath;
    for (int i = 0; i < 300; ++i) longPath += L"C:\\Tools\\Folder" + std::to_wstring(i) + L";";
    longPath.pop_back();
    EXPECT_EQ(WithoutFolder(WithFolder(longPath, folder), folder), longPath);
}
