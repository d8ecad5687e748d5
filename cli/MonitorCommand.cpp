// monitor: at each interval one sample, temperature, supply voltage and error read back
// to back, printed as one row as it comes.
#include <chrono>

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

// The three reads of one sample; false when the line was lost or the run ended
// before the sample was whole.
bool TakeSample(Run& run, StatusSample* sample) {
    sample->timeMs = NowMs();
    for (int i = 0; i < 3; ++i) {
        sample->taken[i] = PollStatus(kPolledParameters[i], &run.window, &sample->readings[i]);
        run.TakeNotices();
        if (ControlBlock.connectionLost || ControlBlock.quit) return false;
    }
    return true;
}
}  // namespace

int MonitorCommand(Run& run) {
    const Options& options = run.options;
    run.report.NoticesAsTheyCome();
    if (options.csv && !PrintLine(kSampleCsvHeader)) return run.Lost();
    // Samples start an interval apart, however long their reads took.
    const auto interval = std::chrono::milliseconds(static_cast<long>(options.intervalSeconds * 1000));
    long taken = 0;
    for (;;) {
        const auto next = std::chrono::steady_clock::now() + interval;
        StatusSample sample;
        if (!TakeSample(run, &sample)) return run.Lost();
        // A sample without a single number (the controller refused all three) is no row.
        if (sample.taken[0] || sample.taken[1] || sample.taken[2]) {
            if (!PrintLine(options.csv ? CsvLine(sample) : options.json ? JsonLine(sample) : TextLine(sample))) {
                return run.Lost();
            }
            if (++taken == options.count) return ExitOk;
        }
        // Sleeps in short steps, so that Ctrl+C, or a reader that closed the pipe,
        // ends the run at once. A sample that took longer than the interval is
        // followed by the next at once.
        while (!ControlBlock.quit && !StandardOutput().ReaderGone() && std::chrono::steady_clock::now() < next) {
            SleepMs(20);
        }
        if (ControlBlock.quit) return run.Lost();
    }
}
