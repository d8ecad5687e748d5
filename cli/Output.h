#pragma once
// zl-cli's output with every write checked: the results on standard output and the
// console traffic of --log, each write flushed at once. The first write that fails is
// the run's output loss, kept here: it raises ControlBlock.quit, so that a run winds
// down at its next step as on Ctrl+C and frees the port, and it decides the exit code.
// A reader that closed its pipe is no fault worth a message; a full disk is. Text is
// UTF-8 on every system (cli/SystemText).
#include <cstdio>
#include <string>

#include "platform/ErrorCodes.h"

class OutputStream {
public:
    // `name` is what a failed write says before its reason: "cannot write standard
    // output", "unit.log: cannot write the log" (a file is named first).
    OutputStream(std::FILE* file, std::string name);
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    // Writes and flushes, so that a pipe or tee sees it at once and a failure shows
    // now; false once this stream has failed (nothing more is written to it).
    bool Write(const std::string& text);
    // True, and the loss kept, when the stream is a pipe whose reader has gone: found
    // without writing, so that a run that prints now and then ends when it happens.
    bool ReaderGone();
    // Flushes and closes (a full disk may show only here); false when that failed.
    bool Close();

private:
    bool Check(bool done);

    std::FILE* file;
    std::string name;
    bool failed = false;
};

OutputStream& StandardOutput();

// One line on standard error (notices, progress, the reason a run failed), written as
// standard output is: UTF-8, or wide text to a console.
void PrintError(const std::string& line);

struct OutputLoss {
    std::string stream;  // "cannot write standard output", "unit.log: cannot write the log"
    ErrorCode error = kErrorSuccess;
    bool closedPipe = false;      // its reader went away: nothing to say
    bool afterInterrupt = false;  // a signal had ended the run already
};

// The run's first output loss; nullptr while everything written arrived.
const OutputLoss* LostOutput();
// ExitClosedPipe for a reader that went away, else ExitOutputLost.
int OutputLostCode();
