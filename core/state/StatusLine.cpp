/*
 * Keeps the status text and the current file name as wide text, and a pending note as UTF-8, all
 * behind one mutex. SetStatusNote parks a note, and the next SetStatusText takes it and appends it
 * after " - ". ShowStatusNote shows the note alone, and TakeStatusNote hands it to the caller.
 * Every take empties the note under the lock, so a note is said at most once.
 */
#include "state/StatusLine.h"

#include <cstdarg>
#include <cstring>
#include <mutex>

#include "resources/StringTable.h"
#include "state/TextOps.h"

namespace {
std::mutex statusMutex;
char16_t statusText[kStatusTextSize];
char16_t currentFile[kStatusTextSize];
char note[kStatusTextSize];  // UTF-8; empty when none is pending

// Widening happens before the lock; only the copy holds it. Text beyond 299 units is cut.
void Store(char16_t* slot, const char* utf8) {
    char16_t wide[kStatusTextSize];
    WidenUtf8(wide, kStatusTextSize, utf8);
    std::lock_guard<std::mutex> lock(statusMutex);
    CopyText(slot, kStatusTextSize, wide, kStatusTextSize);
}

void Load(const char16_t* slot, char16_t* out) {
    std::lock_guard<std::mutex> lock(statusMutex);
    CopyText(out, kStatusTextSize, slot, kStatusTextSize);
}

// The pending note, taken.
bool TakeNote(char* out) {
    std::lock_guard<std::mutex> lock(statusMutex);
    // The note is cleared under the same lock it was copied under, so two callers cannot both take
    // it.
    CopyText(out, kStatusTextSize, note, kStatusTextSize - 1);
    note[0] = 0;
    return out[0] != 0;
}
}  // namespace

void SetStatusText(unsigned id, ...) {
    char text[kStatusTextSize];
    va_list args;
    va_start(args, id);
    FormatString(id, text, sizeof text, args);
    va_end(args);
    char pending[kStatusTextSize];
    if (TakeNote(pending)) {
        std::size_t length = std::strlen(text);
        // The remaining room is counted from the current end, so a text that already fills 299
        // bytes gets neither " - " nor the note.
        CopyText(text + length, sizeof text - length, " - ", 3);
        length = std::strlen(text);
        CopyText(text + length, sizeof text - length, pending, kStatusTextSize);
    }
    Store(statusText, text);
}

void SetStatusNote(unsigned id, ...) {
    char text[kStatusTextSize];
    va_list args;
    va_start(args, id);
    FormatString(id, text, sizeof text, args);
    va_end(args);
    // Overwrites any note not yet said.
    std::lock_guard<std::mutex> lock(statusMutex);
    CopyText(note, kStatusTextSize, text, kStatusTextSize - 1);
}

bool ShowStatusNote() {
    char pending[kStatusTextSize];
    if (!TakeNote(pending)) return false;
    Store(statusText, pending);
    return true;
}

bool TakeStatusNote(char* out) { return TakeNote(out); }

// Only the name part is kept, not the folder.
void SetCurrentFile(const char* path) { Store(currentFile, FileNameOf(path)); }

// Returns a pointer into path, not a copy; an empty path or a trailing separator gives an empty
// name. On Windows, "C:\data\set.xml" gives "set.xml".
const char* FileNameOf(const char* path) {
    // Windows takes either separator; on Linux a backslash is part of a name.
#ifdef _WIN32
    const char* separators = "\\/";
#else
    const char* separators = "/";
#endif
    const char* name = path;
    for (const char* c = path; *c; ++c) {
        if (std::strchr(separators, *c)) name = c + 1;
    }
    return name;
}

void GetStatusText(char16_t* out) { Load(statusText, out); }

void GetCurrentFile(char16_t* out) { Load(currentFile, out); }
