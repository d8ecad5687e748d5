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

// The C runtime keeps the system's error of its last failure in _doserrno; it maps a
// broken pipe to EPIPE, but not ERROR_NO_DATA, Windows' word for a reader that closed.
bool ClosedPipe(int error) {
    return error == EPIPE || _doserrno == ERROR_BROKEN_PIPE || _doserrno == ERROR_NO_DATA;
}

// Windows cannot ask the writing end of a pipe for its reader: the next write tells.
bool PipeReaderGone(std::FILE*) { return false; }
