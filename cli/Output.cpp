#include "cli/Output.h"

#include <cerrno>
#include <utility>

#include "cli/Options.h"
#include "cli/SystemText.h"
#include "cli/Terminal.h"
#include "state/ControlBlock.h"

namespace {
OutputLoss loss;
bool lost = false;

void Keep(const std::string& stream, int error, bool closedPipe) {
    if (lost) return;
    lost = true;
    loss.stream = stream;
    loss.error = ErrorFromErrno(error != 0 ? error : EIO);  // a failure without its reason
    loss.closedPipe = closedPipe;
    loss.afterInterrupt = ControlBlock.quit.exchange(true);
}
}  // namespace

OutputStream::OutputStream(std::FILE* file, std::string name) : file(file), name(std::move(name)) {}

bool OutputStream::Check(bool done) {
    if (done) return true;
    // Read at once: nothing may touch errno in between.
    const int error = errno;
    Keep(name, error, ClosedPipe(error));
    failed = true;
    return false;
}

bool OutputStream::Write(const std::string& text) {
    if (failed || !file) return false;
    errno = 0;
    return Check(WriteText(file, text));
}

bool OutputStream::ReaderGone() {
    if (failed || !file || !PipeReaderGone(file)) return false;
    Keep(name, EPIPE, true);
    failed = true;
    return true;
}

bool OutputStream::Close() {
    if (!file) return !failed;
    std::FILE* closing = std::exchange(file, nullptr);
    // A stream that failed is closed all the same; its first failure stands.
    errno = 0;
    const bool closed = std::fclose(closing) == 0;
    return failed ? false : Check(closed);
}

OutputStream& StandardOutput() {
    static OutputStream out(stdout, "cannot write standard output");
    return out;
}

void PrintError(const std::string& line) {
    // Nowhere to tell of a failure here: the exit code still says how the run ended.
    WriteText(stderr, line + "\n");
}

const OutputLoss* LostOutput() { return lost ? &loss : nullptr; }

int OutputLostCode() { return lost && loss.closedPipe ? ExitClosedPipe : ExitOutputLost; }
