// monitor: the desktop program's status polls, each reading printed as it comes.
#include <chrono>
#include <iterator>

#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/Run.h"
#include "platform/Threading.h"
#include "session/StatusPoll.h"
#include "state/ControlBlock.h"
#include "state/ReadingFormat.h"

namespace {
// A line for a pipe or tee to see at once; false when it was lost.
bool PrintLine(const std::string& line) { return StandardOutput().Write(line + "\n"); }
}  // namespace

int MonitorCommand(Run& run) {
    const Options& options = run.options;
    run.report.NoticesAsTheyCome();
    if (options.csv && !PrintLine(kReadingsCsvHeader)) return run.Lost();
    const auto pause = std::chrono::milliseconds(static_cast<long>(options.intervalSeconds * 1000));
    long taken = 0;
    for (std::size_t next = 0;; next = (next + 1) % std::size(kPolledParameters)) {
        Reading reading;
        const bool kept = PollStatus(kPolledParameters[next], &run.window, &reading);
        run.TakeNotices();
        if (ControlBlock.connectionLost || ControlBlock.quit) return run.Lost();
        if (kept) {
            if (!PrintLine(options.csv ? CsvLine(reading) : options.json ? JsonLine(reading) : TextLine(reading))) {
                return run.Lost();
            }
            if (++taken == options.count) return ExitOk;
        }
        // Sleeps in short steps, so that Ctrl+C, or a reader that closed the pipe,
        // ends the run at once.
        for (const auto end = std::chrono::steady_clock::now() + pause;
             !ControlBlock.quit && !StandardOutput().ReaderGone() && std::chrono::steady_clock::now() < end;) {
            SleepMs(20);
        }
        if (ControlBlock.quit) return run.Lost();
    }
}
