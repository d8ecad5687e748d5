#pragma once
// What the main dialog's status bar and title show beyond the original window: the
// outcome of the worker's last action ("Started", "Loaded set.xml: 12 values sent,
// 1 refused") and the name of the parameter file in use. The worker writes them and
// posts MsgShowStatus; the user interface reads them. One mutex.

constexpr int kStatusTextSize = 300;

// String `id` with its printf-style conversions filled in (narrow, UTF-8 arguments).
// A pending note is added to it: "Logged in - fast dialogue off: ...".
void SetStatusText(unsigned id, ...);
// Something the status says once, with whatever status comes next (the end of the
// action during which it happened). Replaces a note not yet said.
void SetStatusNote(unsigned id, ...);
// The note not yet said, as the whole status (an action that set none); true when
// there was one.
bool ShowStatusNote();
// The note not yet said, into `out` (UTF-8, kStatusTextSize bytes), for those who say
// it elsewhere; it is said then.
bool TakeStatusNote(char* out);
// The file in use, given by its path (UTF-8); an empty path for none.
void SetCurrentFile(const char* path);
// The last part of a path, after the system's separators.
const char* FileNameOf(const char* path);

void GetStatusText(char16_t* out);   // kStatusTextSize characters
void GetCurrentFile(char16_t* out);  // kStatusTextSize characters
