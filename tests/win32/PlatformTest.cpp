// The Windows twins of platform/: dates and times in the file's pictures, files replaced
// whole or not at all (also when the replacement fails half-way), read-only files and
// folders refused, port failures named from the system's error codes, and the ports
// listed and named from the registry without opening any.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <windows.h>
#include <initguid.h>  // defines the class GUIDs of devguid.h here
#include <devguid.h>
#include <setupapi.h>

#include "configfile/ConfigFile.h"
#include "platform/LocalTime.h"
#include "platform/SafeFile.h"
#include "platform/SerialPorts.h"
#include "platform/win32/SafeFileSeam.h"
#include "serial/Serial.h"
#include "session/Connection.h"
#include "state/ControlBlock.h"
#include "state/PendingNotice.h"
#include "state/TextOps.h"

namespace {
// Clock source handed to SetClockSource: it returns the time_t of one fixed local moment, so the
// formatted date and time are known in advance. mktime reads the fields as local time, so the
// expected strings hold in any time zone.
std::time_t FixedMoment() {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;  // March
    local.tm_mday = 7;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 3;
    // With -1, mktime works out for itself whether summer time applies, so the hour set above is
    // not shifted by one.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// Each test gets its own folder under the temporary path. The process id in its name keeps test
// processes that run at once apart. TearDown empties the folder and removes it.
class Folder : public ::testing::Test {
protected:
    void SetUp() override {
        char base[MAX_PATH];
        // The path GetTempPathA returns ends in a backslash, which is why the folder's name is
        // appended directly.
        GetTempPathA(MAX_PATH, base);
        dir = std::string(base) + "zl-platform-" + std::to_string(GetCurrentProcessId());
        // If a folder of that name already exists, the call fails and that folder is used as it
        // is.
        CreateDirectoryA(dir.c_str(), nullptr);
    }
    void TearDown() override {
        // Puts the real ReplaceFileW back, so a FailingReplace or RecordingReplace installed by
        // one test does not reach the next.
        SetReplaceFileCall(nullptr);
        WIN32_FIND_DATAA found;
        // This goes one level deep only. Each entry is first deleted as a file, and otherwise
        // removed as an empty folder. That second step removes the folder that
        // OldAtBackupNameTaken creates at the file's name.
        HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::string path = dir + "\\" + found.cFileName;
                // The read-only attribute has to go first, or DeleteFileA refuses the file that
                // the read-only test marked.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (!DeleteFileA(path.c_str())) RemoveDirectoryA(path.c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        // This succeeds only if the loop above left the folder empty.
        RemoveDirectoryA(dir.c_str());
    }
    // Reads with a limit of 1 << 20 = 1048576 bytes. A failed read is recorded against the test
    // without stopping it, and whatever was read is returned.
    std::string Read(const std::string& path) {
        std::string contents;
        EXPECT_EQ(ReadRegularFile(path.c_str(), 1 << 20, &contents), kErrorSuccess) << path;
        return contents;
    }
    // Every file in the folder but the one named: a temporary file left behind.
    int OthersIn(const char* name) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
        int others = 0;
        // A failed search counts as no other files.
        if (search == INVALID_HANDLE_VALUE) return 0;
        do {
            std::string file = found.cFileName;
            if (file != "." && file != ".." && file != name) ++others;
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return others;
    }
    std::string dir;
};
}  // namespace

// The date is day, month and year separated by dots, and the time is hours, minutes and seconds
// separated by colons, each field two digits except the four-digit year.
TEST(LocalTime, date_and_time_come_in_the_files_pictures) {
    SetClockSource(FixedMoment);
    char date[16], time[16];
    EXPECT_TRUE(FormatLocalDate(date, sizeof date));
    EXPECT_TRUE(FormatLocalTime(time, sizeof time));
    EXPECT_STREQ(date, "07.03.2026");
    EXPECT_STREQ(time, "09:05:03");
    // The date picture needs 10 characters plus the terminator, 11 bytes in all. Five bytes are
    // too few, so FormatLocalDate must report false rather than cut the text.
    char small[5];
    EXPECT_FALSE(FormatLocalDate(small, sizeof small));
    // Restores the real clock for the tests that follow.
    SetClockSource(nullptr);
}

TEST_F(Folder, a_file_is_replaced_whole_and_read_back) {
    std::string path = dir + "\\set.xml";
    // The first contents are 10 bytes and the second 5000, so the second replacement grows the
    // file. A write that only overwrote in place would read back differently.
    const std::string first = "<first/>\r\n", second(5000, 'x');
    EXPECT_EQ(ReplaceFileContents(path.c_str(), first.data(), first.size()), kErrorSuccess);
    EXPECT_EQ(Read(path), first);
    EXPECT_EQ(ReplaceFileContents(path.c_str(), second.data(), second.size()), kErrorSuccess);
    EXPECT_EQ(Read(path), second);
    // After two replacements that succeeded, no temporary or backup file is left beside set.xml.
    EXPECT_EQ(OthersIn("set.xml"), 0);
    std::string contents;
    // 5000 bytes exceed the 100-byte limit, so the read fails with kErrorFileTooLarge and leaves
    // the output string empty.
    EXPECT_EQ(ReadRegularFile(path.c_str(), 100, &contents), kErrorFileTooLarge);
    EXPECT_EQ(contents, "");
}

TEST_F(Folder, read_only_files_folders_and_missing_places_are_refused) {
    std::string fixed = dir + "\\fixed.xml";
    ASSERT_EQ(ReplaceFileContents(fixed.c_str(), "old", 3), kErrorSuccess);
    // A read-only target must be refused with access denied and keep its old contents.
    SetFileAttributesA(fixed.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(ReplaceFileContents(fixed.c_str(), "new", 3), kErrorAccessDenied);
    EXPECT_EQ(Read(fixed), "old");
    // The folder's own path given as the file to replace is refused with the same code.
    EXPECT_EQ(ReplaceFileContents(dir.c_str(), "new", 3), kErrorAccessDenied);
    // A file in a folder that does not exist only has to fail here; the exact code is not checked.
    EXPECT_NE(ReplaceFileContents((dir + "\\missing\\x.xml").c_str(), "new", 3), kErrorSuccess);
    std::string contents;
    EXPECT_NE(ReadRegularFile(dir.c_str(), 100, &contents), kErrorSuccess);
    EXPECT_EQ(ReadRegularFile((dir + "\\none.xml").c_str(), 100, &contents), kErrorFileNotFound);
    // None of the refused writes left a temporary file behind.
    EXPECT_EQ(OthersIn("fixed.xml"), 0);
}

namespace {
// A ReplaceFileW that fails as Windows' may: with a code, and with the names moved as
// far as it came (its codes do not say that for sure).
enum class Leaves { NothingMoved, OldGone, OldAtBackup, OldAtBackupNameTaken, ReplacedAfterAll };
// The error code FailingReplace leaves for GetLastError, and how far it moves the files before it
// reports failure.
struct Failure {
    DWORD code;
    Leaves leaves;
};
// These are globals because the seam takes a plain function pointer with no context. Each test
// sets failure before it installs FailingReplace.
Failure failure{};
std::wstring seenReplaced, seenReplacement, seenBackup;

// Has the signature of ReplaceFileW and always returns FALSE. Before that, it does the moves that
// failure.leaves names and records the backup name it was given.
BOOL WINAPI FailingReplace(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD, LPVOID, LPVOID) {
    seenBackup = backup ? backup : L"";
    switch (failure.leaves) {
        case Leaves::NothingMoved: break;
        case Leaves::OldGone: DeleteFileW(replaced); break;
        // Moving the old file to the backup name needs a backup name, which is why the test checks
        // that one was passed.
        case Leaves::OldAtBackup: MoveFileW(replaced, backup); break;
        case Leaves::OldAtBackupNameTaken:  // and another program makes a folder of the name
            MoveFileW(replaced, backup);
            // With a folder at the file's name, the old file at the backup cannot be moved back.
            // The new contents cannot be put in place there either.
            CreateDirectoryW(replaced, nullptr);
            break;
        // Does the whole replacement, old file to the backup and new file into place, and still
        // reports failure. The caller has to look at the disk rather than trust the code.
        case Leaves::ReplacedAfterAll:
            MoveFileW(replaced, backup);
            MoveFileW(replacement, replaced);
            break;
    }
    // Set last, so that the moves above cannot overwrite the code the caller reads.
    SetLastError(failure.code);
    return FALSE;
}

// Passes through to the real ReplaceFileW and records the names of the file replaced and of its
// replacement. The drive-relative test uses them to see where the temporary file was made.
BOOL WINAPI RecordingReplace(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                             LPVOID reserved) {
    seenReplaced = replaced;
    seenReplacement = replacement;
    return ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
}

// Each char becomes one wchar_t of the same value, so the result is the same text only for ASCII
// input.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }
}  // namespace

// Whatever the failed replacement moved, the file ends holding its old or its new
// contents, nothing else stays in the folder; where that cannot be, the files that hold
// them are named.
TEST_F(Folder, a_replacement_that_fails_half_way_leaves_the_old_or_the_new_file) {
    // Each case pairs an injected failure with the code ReplaceFileContents must return and the
    // contents set.xml must hold afterwards. Two cases must report success: when the old file is
    // already gone, and when the replacement was in fact made. In both, the file on disk holds the
    // new contents.
    const struct {
        const char* what;
        Failure failure;
        ErrorCode result;
        const char* contents;
    } cases[] = {
        {"the old file could not be moved away", {ERROR_UNABLE_TO_REMOVE_REPLACED, Leaves::NothingMoved},
         ERROR_UNABLE_TO_REMOVE_REPLACED, "old"},
        {"the new one could not be moved, names as they were", {ERROR_UNABLE_TO_MOVE_REPLACEMENT, Leaves::NothingMoved},
         ERROR_UNABLE_TO_MOVE_REPLACEMENT, "old"},
        {"the new one could not be moved, the old one gone", {ERROR_UNABLE_TO_MOVE_REPLACEMENT, Leaves::OldGone},
         kErrorSuccess, "new"},
        {"the new one could not be moved, the old one at the backup",
         {ERROR_UNABLE_TO_MOVE_REPLACEMENT, Leaves::OldAtBackup}, ERROR_UNABLE_TO_MOVE_REPLACEMENT, "old"},
        {"the new one could not be moved, the old one renamed", {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, Leaves::OldAtBackup},
         ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, "old"},
        {"the file is held by another program", {ERROR_SHARING_VIOLATION, Leaves::NothingMoved},
         ERROR_SHARING_VIOLATION, "old"},
        {"a failure said after the replacement was made", {ERROR_ACCESS_DENIED, Leaves::ReplacedAfterAll},
         kErrorSuccess, "new"},
    };
    const std::string path = dir + "\\set.xml";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The real ReplaceFileW is put back, so each case starts from a file holding "old" that
        // was written normally.
        SetReplaceFileCall(nullptr);
        ASSERT_EQ(ReplaceFileContents(path.c_str(), "old", 3), kErrorSuccess);
        failure = c.failure;
        SetReplaceFileCall(FailingReplace);
        KeptContents kept;
        // Here the file always ends whole, so neither kept name may be filled in.
        EXPECT_EQ(ReplaceFileContents(path.c_str(), "new", 3, &kept), c.result);
        EXPECT_FALSE(seenBackup.empty());
        EXPECT_EQ(Read(path), c.contents);
        // Whatever was moved, the backup and the temporary file are gone again.
        EXPECT_EQ(OthersIn("set.xml"), 0);
        EXPECT_EQ(kept.newContents, "");
        EXPECT_EQ(kept.oldContents, "");
    }

    // The name taken before the old file could go back: both stay, and are named.
    SetReplaceFileCall(nullptr);
    ASSERT_EQ(ReplaceFileContents(path.c_str(), "old", 3), kErrorSuccess);
    // The old file sits at the backup and a folder takes its name, so neither contents can be put
    // back at set.xml.
    failure = {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, Leaves::OldAtBackupNameTaken};
    SetReplaceFileCall(FailingReplace);
    KeptContents kept;
    EXPECT_EQ(ReplaceFileContents(path.c_str(), "new", 3, &kept), ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    // rfind with position 0 is 0 only when the name begins with the test folder's path. Both kept
    // files must lie in that folder.
    EXPECT_EQ(kept.newContents.rfind(dir + "\\", 0), 0u) << kept.newContents;
    EXPECT_EQ(kept.oldContents.rfind(dir + "\\", 0), 0u) << kept.oldContents;
    EXPECT_EQ(Read(kept.newContents), "new");
    EXPECT_EQ(Read(kept.oldContents), "old");
    // The two others are the backup holding "old" and the temporary file holding "new". The folder
    // made at set.xml's own name is not counted, because OthersIn skips that name.
    EXPECT_EQ(OthersIn("set.xml"), 2);
}

// The notice of a parameter-file save that ended so says where the values are.
TEST_F(Folder, a_save_cut_short_names_the_files_that_hold_the_values) {
    const std::string path = dir + "\\set.xml";
    ASSERT_EQ(ReplaceFileContents(path.c_str(), "old", 3), kErrorSuccess);
    failure = {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, Leaves::OldAtBackupNameTaken};
    SetReplaceFileCall(FailingReplace);
    // WriteConfigFile saves to the path held in fileChooser.path. Copying at most kFilePathSize -
    // 1 characters leaves room for the terminator.
    CopyText(fileChooser.path, kFilePathSize, path.c_str(), kFilePathSize - 1);
    // Drops any earlier notice, so the text read below comes from this save alone.
    ClearNotice();
    EXPECT_FALSE(WriteConfigFile());
    char16_t notice[kNoticeSize];
    CopyPendingNotice(notice);
    ClearNotice();
    std::string text;
    // Each UTF-16 unit is narrowed to one char. The test folder's path is then compared as it is.
    for (const char16_t* c = notice; *c; ++c) text += static_cast<char>(*c);
    // The notice must begin with the failure line, then the new contents' file in the test folder,
    // whose name starts with "zl". That name ends in ".tmp" and is followed by the line naming the
    // file that keeps the earlier contents.
    const std::string kept = "The new contents are kept in " + dir + "\\zl";
    const std::string old = "The file's earlier contents are kept in " + dir + "\\zl";
    EXPECT_EQ(text.rfind("Unable to save File!\n" + kept, 0), 0u) << text;
    EXPECT_NE(text.find(".tmp\n" + old), std::string::npos) << text;
}

// Names are UTF-8 in the program and wide at the system: a file in a folder named in
// any script is saved, read and checked by its name, and a save cut short names the
// files it kept so that they open, whatever the system's code page holds.
TEST_F(Folder, files_named_in_any_script_are_saved_read_and_named_by_that_name) {
    // Each folder name is given twice: as UTF-16 for the system calls that set up and check the
    // folder, and as UTF-8 for the program's own functions.
    const struct {
        const char* what;
        const char16_t* wide;
        const char* utf8;
    } names[] = {
        {"Greek", u"\u03c1\u03c5\u03b8\u03bc\u03af\u03c3\u03b5\u03b9\u03c2", u8"\u03c1\u03c5\u03b8\u03bc\u03af\u03c3\u03b5\u03b9\u03c2"},
        {"Chinese", u"\u8bbe\u7f6e", u8"\u8bbe\u7f6e"},
        {"an emoji", u"\U0001F4A1 Licht", u8"\U0001F4A1 Licht"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.what);
        // On Windows, char16_t and wchar_t are both 16-bit UTF-16 units, so the cast reads the
        // same text.
        const std::wstring wideName = reinterpret_cast<const wchar_t*>(n.wide);
        const std::wstring wideFolder = Wide(dir) + L"\\" + wideName;
        // The folder is made through the wide API, so its name never passes through the code page.
        ASSERT_TRUE(CreateDirectoryW(wideFolder.c_str(), nullptr));
        const std::string folder = dir + "\\" + n.utf8;
        const std::string path = folder + "\\" + n.utf8 + ".xml";
        SetReplaceFileCall(nullptr);
        // Checked once before the file exists and again after it has been written.
        EXPECT_EQ(CheckWritableFile(path.c_str()), kErrorSuccess);
        ASSERT_EQ(ReplaceFileContents(path.c_str(), "old", 3), kErrorSuccess);
        // The file is found under its wide name. The UTF-8 path must therefore reach the system as
        // the same name.
        EXPECT_NE(GetFileAttributesW((wideFolder + L"\\" + wideName + L".xml").c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(Read(path), "old");
        EXPECT_EQ(CheckWritableFile(path.c_str()), kErrorSuccess);

        failure = {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, Leaves::OldAtBackupNameTaken};
        SetReplaceFileCall(FailingReplace);
        KeptContents kept;
        EXPECT_EQ(ReplaceFileContents(path.c_str(), "new", 3, &kept), ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
        // The kept names lie under the folder named in that script and open through Read. They are
        // therefore returned as UTF-8 that converts back to the right files.
        EXPECT_EQ(kept.newContents.rfind(folder + "\\", 0), 0u) << kept.newContents;
        EXPECT_EQ(kept.oldContents.rfind(folder + "\\", 0), 0u) << kept.oldContents;
        EXPECT_EQ(Read(kept.newContents), "new");
        EXPECT_EQ(Read(kept.oldContents), "old");
        SetReplaceFileCall(nullptr);
        std::error_code ignored;
        // TearDown removes only one level, and this folder still holds the kept files and the
        // folder at the file's name. The error_code keeps a failed removal from throwing.
        std::filesystem::remove_all(std::filesystem::path(wideFolder), ignored);
    }
}

// "C:set.xml" is set.xml in drive C:'s current folder: the temporary file goes there
// too, not into the current folder of the current drive.
TEST_F(Folder, a_drive_relative_path_is_saved_in_that_drives_folder) {
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    // On the same drive, "C:set.xml" and the current folder could not be told apart, so the test
    // would prove nothing.
    if (std::toupper(static_cast<unsigned char>(current[0])) == std::toupper(static_cast<unsigned char>(dir[0]))) {
        GTEST_SKIP() << "the current folder is on the test folder's drive";
    }
    const std::string drive = dir.substr(0, 2);
    // The hidden variable "=" followed by a drive such as "C:" holds that drive's current folder
    // for the process. Setting it to dir makes drive plus "set.xml" name dir\set.xml.
    ASSERT_TRUE(SetEnvironmentVariableA(("=" + drive).c_str(), dir.c_str()));  // that drive's current folder
    const std::string path = dir + "\\set.xml";
    // Written by its full path first, so the drive-relative save below replaces an existing file.
    ASSERT_EQ(ReplaceFileContents(path.c_str(), "old", 3), kErrorSuccess);
    SetReplaceFileCall(RecordingReplace);
    EXPECT_EQ(ReplaceFileContents((drive + "set.xml").c_str(), "new", 3), kErrorSuccess);
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(OthersIn("set.xml"), 0);
    const std::wstring folder = Wide(dir + "\\");
    // Compared without regard to case: the replaced name must be the full path. The temporary
    // file's name must start with the test folder, not with the current folder.
    EXPECT_EQ(CompareStringOrdinal(seenReplaced.c_str(), -1, Wide(path).c_str(), -1, TRUE), CSTR_EQUAL);
    EXPECT_EQ(CompareStringOrdinal(seenReplacement.substr(0, folder.size()).c_str(), -1, folder.c_str(), -1, TRUE),
              CSTR_EQUAL);
    // A file that does not exist yet, named relative to the drive, is also made in that drive's
    // folder.
    EXPECT_EQ(ReplaceFileContents((drive + "new.xml").c_str(), "first", 5), kErrorSuccess);
    EXPECT_EQ(Read(dir + "\\new.xml"), "first");
    // A null value deletes the variable again.
    SetEnvironmentVariableA(("=" + drive).c_str(), nullptr);
}

// The port problem is worked out from the name and the error code alone. "\\.\" with nothing after
// it has no name, LPT1 is no COM name, and a COM name maps not-found, access denied, invalid
// function and any other code to the remaining problems.
TEST(SerialPorts, a_failed_open_is_named_from_the_systems_error) {
    const struct {
        const char16_t* name;
        ErrorCode error;
        PortProblem problem;
    } cases[] = {
        {u"\\\\.\\", kErrorFileNotFound, PortProblem::NoName},
        {u"\\\\.\\LPT1", kErrorFileNotFound, PortProblem::NotAComName},
        {u"\\\\.\\COM7", kErrorFileNotFound, PortProblem::NoSuchDevice},
        {u"\\\\.\\COM7", kErrorAccessDenied, PortProblem::InUse},
        {u"\\\\.\\COM7", kErrorInvalidFunction, PortProblem::NotATerminal},
        {u"\\\\.\\COM7", kErrorGenFailure, PortProblem::Other},
    };
    for (const auto& c : cases) {
        PortDiagnosis d = DiagnosePortFailure(c.name, c.error);
        EXPECT_EQ(d.problem, c.problem) << c.error;
    }
    // The error is passed through unchanged, and the device is the name without its "\\.\" prefix.
    EXPECT_EQ(DiagnosePortFailure(u"\\\\.\\COM7", kErrorGenFailure).error, kErrorGenFailure);
    EXPECT_EQ(DiagnosePortFailure(u"\\\\.\\COM7", kErrorFileNotFound).device, "COM7");
}

// Both the probe and CSerial::Open must hand back the system's own not-found code, and the port
// stays closed.
TEST(SerialPorts, a_port_that_is_not_there_gives_the_systems_code) {
    EXPECT_EQ(ProbePort(u"\\\\.\\COM99"), kErrorFileNotFound);
    CSerial port;
    EXPECT_EQ(port.Open(u"\\\\.\\COM99", 0, 0, true), kErrorFileNotFound);
    EXPECT_FALSE(port.IsOpen());
}

namespace {
// COM97 listed in the registry's serial device map, with a device of the Ports class
// behind it or none, for one test: wine's registry, which the tests may change. Nothing
// opens as COM97 (no test maps that number), so a scan that lists it read the map.
class ListedPort : public ::testing::Test {
protected:
    // Matches the "COM97" strings written to the registry below.
    static constexpr unsigned kNumber = 97;
    static constexpr const wchar_t* kMapKey = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";
    static constexpr const wchar_t* kMapName = L"\\Device\\ZlTestSerial";

    // The device goes before the map entry. Each of the two does nothing when it is absent.
    void TearDown() override {
        RemoveDevice();
        Unlist();
    }
    // Returns false when the map key cannot be opened for writing, and the test then skips.
    bool List() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMapKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
        const wchar_t port[] = L"COM97";
        // sizeof port counts the terminating null, as a REG_SZ value's size should.
        const bool set = RegSetValueExW(key, kMapName, 0, REG_SZ, reinterpret_cast<const BYTE*>(port), sizeof port) ==
                         ERROR_SUCCESS;
        RegCloseKey(key);
        return set;
    }
    void Unlist() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMapKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
        RegDeleteValueW(key, kMapName);
        RegCloseKey(key);
    }
    // A present device of the Ports class for COM97, as a driver's setup makes one.
    bool AddDevice(const wchar_t* friendlyName, const wchar_t* description) {
        devices = SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr);
        if (devices == INVALID_HANDLE_VALUE) return false;
        device.cbSize = sizeof device;
        // DICD_GENERATE_ID makes a fresh instance id from "PORTS". Registering the info makes it a
        // device in the system's list.
        if (!SetupDiCreateDeviceInfoW(devices, L"PORTS", &GUID_DEVCLASS_PORTS, description, nullptr,
                                      DICD_GENERATE_ID, &device) ||
            !SetupDiRegisterDeviceInfo(devices, &device, 0, nullptr, nullptr, nullptr)) {
            return false;
        }
        // A null text leaves the property unset and counts as success. The size is in bytes and
        // includes the terminator.
        auto setText = [&](DWORD property, const wchar_t* text) {
            return !text || SetupDiSetDeviceRegistryPropertyW(devices, &device, property,
                                                              reinterpret_cast<const BYTE*>(text),
                                                              static_cast<DWORD>((wcslen(text) + 1) * sizeof *text));
        };
        if (!setText(SPDRP_FRIENDLYNAME, friendlyName) || !setText(SPDRP_DEVICEDESC, description)) return false;
        // The device's hardware key gets the PortName value, which ties the device to COM97.
        HKEY key = SetupDiCreateDevRegKeyW(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
        if (key == INVALID_HANDLE_VALUE) return false;
        const wchar_t port[] = L"COM97";
        const bool set = RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(port),
                                        sizeof port) == ERROR_SUCCESS;
        RegCloseKey(key);
        return set;
    }
    void RemoveDevice() {
        if (devices == INVALID_HANDLE_VALUE) return;
        SetupDiRemoveDevice(devices, &device);
        SetupDiDestroyDeviceInfoList(devices);
        // Reset so that a second call, as in TearDown after the test removed the device, does
        // nothing.
        devices = INVALID_HANDLE_VALUE;
    }
    // Runs a scan and looks for the number among the first portCount entries of
    // ControlBlock.portList.
    static bool Scanned(unsigned number) {
        ScanPorts();
        for (int i = 0; i < ControlBlock.portCount; ++i) {
            if (ControlBlock.portList[i] == static_cast<std::int32_t>(number)) return true;
        }
        return false;
    }

    HDEVINFO devices = INVALID_HANDLE_VALUE;
    SP_DEVINFO_DATA device{};
};
}  // namespace

// The scan lists what the map lists, opening nothing; each port is named as the Device
// Manager names it, and a port without a device there is named without the kernel's
// device name.
TEST_F(ListedPort, the_device_map_lists_the_ports_and_the_device_manager_names_them) {
    if (!List()) GTEST_SKIP() << "the serial device map cannot be written here";
    EXPECT_EQ(ComPortPresence(kNumber), PortPresence::Present);
    EXPECT_TRUE(Scanned(kNumber));
    // With no device behind it, the port is named from its number alone.
    EXPECT_EQ(DescribeComPort(kNumber), "Serial port (COM97)");
    // Every listed port, not only COM97, gets a name that is not empty and carries no kernel
    // device name.
    for (int i = 0; i < ControlBlock.portCount; ++i) {
        const std::string name = DescribeComPort(static_cast<unsigned>(ControlBlock.portList[i]));
        EXPECT_EQ(name.find("\\Device"), std::string::npos) << name;
        EXPECT_NE(name, "");
    }

    const struct {
        const wchar_t* friendlyName;
        const wchar_t* description;
        const char* shown;
    } devicesShown[] = {
        {L"Port s\u00e9rie USB (COM97)", L"Port s\u00e9rie USB", "Port s\xc3\xa9rie USB (COM97)"},
        {nullptr, L"USB Serial Device", "USB Serial Device"},  // the Device Manager's fallback too
    };
    // Only one device exists at a time, because each is removed before the next is added. The
    // shown name is the friendly name in UTF-8. Without a friendly name, the description is shown.
    for (const auto& d : devicesShown) {
        ASSERT_TRUE(AddDevice(d.friendlyName, d.description));
        EXPECT_EQ(DescribeComPort(kNumber), d.shown);
        RemoveDevice();
    }

    // Once the map entry is gone, COM97 is absent, is not scanned and has no name. Presence and
    // the scan therefore follow the map.
    Unlist();
    EXPECT_EQ(ComPortPresence(kNumber), PortPresence::Absent);
    EXPECT_FALSE(Scanned(kNumber));
    EXPECT_EQ(DescribeComPort(kNumber), "");
}
