/*
 * Turns the console's traffic log into the --log file. Open creates the file empty behind a
 * checked stream. Drain formats queued lines in batches of 128 and writes each batch as one UTF-8
 * text. Close drains the rest before closing.
 */
#include "cli/Traffic.h"

#include <cerrno>
#include <cstdio>

#include "cli/Output.h"
#include "cli/SystemText.h"
#include "console/TrafficLog.h"
#include "state/TextOps.h"

TrafficFile::TrafficFile() = default;

TrafficFile::~TrafficFile() { Close(); }

ErrorCode TrafficFile::Open(const std::string& name) {
    std::string path;
    if (!FileSystemPath(name, &path)) return kErrorInvalidName;
    errno = 0;
    std::FILE* file = OpenFile(path, "w");
    // An fopen that failed without setting errno is still reported as a failure, as EIO.
    if (!file) return ErrorFromErrno(errno != 0 ? errno : EIO);
    log = std::make_unique<OutputStream>(file, name + ": cannot write the log");
    return kErrorSuccess;
}

void TrafficFile::Drain() {
    TrafficLine lines[128];
    for (int n; (n = TakeTraffic(lines, 128)) > 0;) {
        std::string text;
        for (int i = 0; i < n; ++i) {
            char line[kTrafficTextSize];
            FormatTrafficLine(lines[i], line);
            // The controller's bytes are Latin-1; the log is UTF-8, as every output is.
            text += Latin1ToUtf8(line) + "\n";
        }
        if (log) log->Write(text);
    }
}

void TrafficFile::Close() {
    Drain();
    if (log) log->Close();
}
