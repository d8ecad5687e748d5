#include "cli/Terminal.h"

#include <cerrno>
#include <cstdlib>
#include <windows.h>

// A console handle answers GetConsoleMode; a pipe or a file does not.
bool ErrorStreamIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// Windows has no such signal: a write to a pipe without a reader fails.
void IgnoreClosedPipeSignal() {}

// The C runtime keeps the system's error of its last failure in _doserrno. It maps a
// broken pipe to EPIPE, but not the other words for a reader that went away: a pipe
// being closed (ERROR_NO_DATA) or no longer connected (wine's).
bool ClosedPipe(int error) {
    const unsigned long system = _doserrno;
    return error == EPIPE || system == ERROR_BROKEN_PIPE || system == ERROR_NO_DATA || system == ERROR_PIPE_NOT_CONNECTED;
}

// Windows cannot ask the writing end of a pipe for its reader: the next write tells.
bool PipeReaderGone(std::FILE*) { return false; }
