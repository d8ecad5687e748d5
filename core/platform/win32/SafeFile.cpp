// Windows: the same promises as on Linux. The new contents go to a temporary file in
// the target's folder, are flushed, and replace the target through ReplaceFileW, which
// keeps its attributes and security and moves the old file to a backup name. A
// replacement that fails is undone from what is on disk, not from its error code alone
// (the codes say little about which names were moved): the old file is put back;
// failing that the new one takes its place; failing that both stay and their names are
// reported. The temporary file goes only once the target holds the old or the new
// contents. A new file is moved into place, written through. A folder that takes no
// temporary file gets the file written in place, and only once the room for all of it
// is reserved. Paths are UTF-8, as every text of the program, and wide at each system
// call, so any name the file system takes works whatever the system's code page; they
// are made full paths first: "C:set.xml" lies in drive C:'s current folder.
#include "platform/SafeFile.h"

#include <string>
#include <windows.h>

#include "platform/win32/SafeFileSeam.h"

namespace {
ErrorCode LastError() { return static_cast<ErrorCode>(GetLastError()); }

ReplaceFileCall replaceFile = ReplaceFileW;

bool ToWide(const char* path, std::wstring* wide) {
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (n <= 0) return false;
    wide->resize(static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, &(*wide)[0], n);
    wide->resize(static_cast<std::size_t>(n - 1));
    return true;
}

std::string Narrow(const std::wstring& wide) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string narrow(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &narrow[0], n, nullptr, nullptr);
    narrow.resize(static_cast<std::size_t>(n - 1));
    return narrow;
}

// The full path of a UTF-8 path: its folder is where the temporary file must go.
bool FullPath(const char* path, std::wstring* full) {
    std::wstring wide;
    if (path[0] == 0 || !ToWide(path, &wide)) return false;
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return false;
    full->resize(n);
    DWORD length = GetFullPathNameW(wide.c_str(), n, &(*full)[0], nullptr);
    if (length == 0 || length >= n) return false;
    full->resize(length);
    return true;
}

std::wstring FolderOf(const std::wstring& path) {
    std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return L".";
    return path.substr(0, slash + 1);
}

ErrorCode WriteAll(HANDLE file, const char* data, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        DWORD chunk = size - written > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size - written);
        DWORD n = 0;
        if (!WriteFile(file, data + written, chunk, &n, nullptr)) return LastError();
        if (n == 0) return kErrorDiskFull;
        written += n;
    }
    return kErrorSuccess;
}

// The length of a file, or -1.
LONGLONG LengthOf(HANDLE file) {
    LARGE_INTEGER length{};
    return GetFileSizeEx(file, &length) ? length.QuadPart : -1;
}

bool SetLength(HANDLE file, LONGLONG length) {
    LARGE_INTEGER at{};
    at.QuadPart = length;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

// Overwritten where it stands: the file grows to its new length first (which
// allocates the room, or fails on a full disk with the old contents untouched).
ErrorCode WriteInPlace(const std::wstring& target, const char* data, std::size_t size) {
    HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastError();
    ErrorCode result = kErrorSuccess;
    const LONGLONG old = LengthOf(file);
    if (old < 0) {
        result = LastError();
    } else if (static_cast<LONGLONG>(size) > old && !SetLength(file, static_cast<LONGLONG>(size))) {
        result = LastError();
        SetLength(file, old);
    }
    LARGE_INTEGER start{};
    if (result == kErrorSuccess && !SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) result = LastError();
    if (result == kErrorSuccess) result = WriteAll(file, data, size);
    if (result == kErrorSuccess && !SetEndOfFile(file)) result = LastError();
    if (result == kErrorSuccess && !FlushFileBuffers(file)) result = LastError();
    CloseHandle(file);
    return result;
}

ErrorCode ReadWide(const std::wstring& path, std::size_t maxSize, std::string* contents) {
    // A folder does not open without backup semantics; a device or pipe is no disk file.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastError();
    ErrorCode result = kErrorSuccess;
    std::string data;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        result = kErrorAccessDenied;
    } else {
        char chunk[4096];
        for (;;) {
            DWORD n = 0;
            if (!ReadFile(file, chunk, sizeof chunk, &n, nullptr)) {
                result = LastError();
                break;
            }
            if (n == 0) break;
            if (data.size() + n > maxSize) {
                result = kErrorFileTooLarge;
                break;
            }
            data.append(chunk, n);
        }
    }
    CloseHandle(file);
    if (result == kErrorSuccess) contents->swap(data);
    return result;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Which file a name stands for: renames keep it, a copy is another.
struct FileId {
    DWORD volume = 0, high = 0, low = 0;
    bool operator==(const FileId& o) const { return volume == o.volume && high == o.high && low == o.low; }
};
bool IdOf(const std::wstring& path, FileId* id) {
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (known) *id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return known;
}

// The names of one replacement: the file saved to, the new contents beside it, and the
// name the old file is moved to while the new one takes its place.
struct Names {
    std::wstring target;
    std::wstring temporary;
    std::wstring backup;
};

enum class Holds { Nothing, Old, New, Other };

// What the target holds after a replacement said it failed. `old` is the file it was.
Holds WhatTargetHolds(const Names& names, const FileId& old, const char* data, std::size_t size) {
    if (GetFileAttributesW(names.target.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND ? Holds::Nothing : Holds::Other;
    }
    FileId now;
    if (IdOf(names.target, &now) && now == old) return Holds::Old;
    std::string contents;
    if (ReadWide(names.target, size, &contents) == kErrorSuccess && contents.size() == size &&
        contents.compare(0, size, data, size) == 0) {
        return Holds::New;
    }
    return Holds::Other;
}

// After a failed ReplaceFileW: the old file is put back where it stood; failing that,
// the new one takes its place (the save then happened after all). Whatever the target
// holds then decides which of the other two files may go; when it holds neither old
// nor new contents, both stay and are named in `kept`.
ErrorCode Recover(ErrorCode failure, const Names& names, const FileId& old, const char* data, std::size_t size,
                  KeptContents* kept) {
    Holds holds = WhatTargetHolds(names, old, data, size);
    if (holds == Holds::Nothing && Exists(names.backup) &&
        MoveFileExW(names.backup.c_str(), names.target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        holds = WhatTargetHolds(names, old, data, size);
    }
    if (holds == Holds::Nothing && Exists(names.temporary) &&
        MoveFileExW(names.temporary.c_str(), names.target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        holds = WhatTargetHolds(names, old, data, size);
    }
    if (holds == Holds::Old || holds == Holds::New) {
        // The target holds a whole version: the others are the one it replaced or the
        // one it did not take.
        DeleteFileW(names.temporary.c_str());
        DeleteFileW(names.backup.c_str());
        return holds == Holds::New ? kErrorSuccess : failure;
    }
    if (Exists(names.temporary)) kept->newContents = Narrow(names.temporary);
    if (Exists(names.backup)) kept->oldContents = Narrow(names.backup);
    return failure;
}

// Replaces an existing file by the flushed temporary file, keeping the old one under
// the backup name until the new one is in place.
ErrorCode ReplaceExisting(const Names& names, const char* data, std::size_t size, KeptContents* kept) {
    FileId old;
    if (!IdOf(names.target, &old)) {
        const ErrorCode e = LastError();
        DeleteFileW(names.temporary.c_str());  // the target was not touched
        return e;
    }
    if (replaceFile(names.target.c_str(), names.temporary.c_str(), names.backup.c_str(),
                    REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        DeleteFileW(names.backup.c_str());
        return kErrorSuccess;
    }
    return Recover(LastError(), names, old, data, size, kept);
}

// A name in `folder` that no file has: GetTempFileNameW makes the file to claim the name.
bool FreshName(const std::wstring& folder, std::wstring* name, ErrorCode* error) {
    wchar_t path[MAX_PATH + 1];
    if (!GetTempFileNameW(folder.c_str(), L"zl", 0, path)) {
        *error = LastError();
        return false;
    }
    *name = path;
    return true;
}
}  // namespace

ErrorCode ReadRegularFile(const char* path, std::size_t maxSize, std::string* contents) {
    std::wstring wide;
    if (!ToWide(path, &wide)) return kErrorFileNotFound;
    return ReadWide(wide, maxSize, contents);
}

ErrorCode ReplaceFileContents(const char* path, const char* data, std::size_t size, KeptContents* kept) {
    *kept = KeptContents();
    Names names;
    if (!FullPath(path, &names.target)) return kErrorPathNotFound;
    DWORD attributes = GetFileAttributesW(names.target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) return kErrorAccessDenied;
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) return kErrorAccessDenied;

    const std::wstring folder = FolderOf(names.target);
    ErrorCode result = kErrorSuccess;
    if (!FreshName(folder, &names.temporary, &result)) {
        // A folder that takes no new file, but a file there that may be written.
        if (exists && result == kErrorAccessDenied) return WriteInPlace(names.target, data, size);
        return result;
    }
    HANDLE file = CreateFileW(names.temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        result = LastError();
        DeleteFileW(names.temporary.c_str());
        return result;
    }
    result = WriteAll(file, data, size);
    if (result == kErrorSuccess && !FlushFileBuffers(file)) result = LastError();
    CloseHandle(file);
    // The backup's name is claimed and freed again: ReplaceFileW moves the old file there.
    if (result == kErrorSuccess && exists && FreshName(folder, &names.backup, &result)) {
        DeleteFileW(names.backup.c_str());
    }
    if (result != kErrorSuccess) {
        DeleteFileW(names.temporary.c_str());  // the target was not touched
        return result;
    }
    if (exists) return ReplaceExisting(names, data, size, kept);
    if (MoveFileExW(names.temporary.c_str(), names.target.c_str(), MOVEFILE_WRITE_THROUGH)) return kErrorSuccess;
    result = LastError();
    // Still no file of that name: the save failed and nothing was there to keep. A file
    // there now (made meanwhile, or one that could not be looked at) is left alone, and
    // the new contents are kept beside it.
    if (Exists(names.target)) {
        kept->newContents = Narrow(names.temporary);
    } else {
        DeleteFileW(names.temporary.c_str());
    }
    return result;
}

ErrorCode CheckWritableFile(const char* path) {
    std::wstring target;
    if (!FullPath(path, &target)) return kErrorPathNotFound;
    DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY)) return kErrorAccessDenied;
        return kErrorSuccess;
    }
    wchar_t probe[MAX_PATH + 1];
    if (!GetTempFileNameW(FolderOf(target).c_str(), L"zl", 0, probe)) return LastError();
    DeleteFileW(probe);
    return kErrorSuccess;
}

// Windows has no file-size signal: a write past a limit fails and is reported.
void IgnoreFileSizeSignal() {}

void SetReplaceFileCall(ReplaceFileCall call) { replaceFile = call ? call : ReplaceFileW; }
