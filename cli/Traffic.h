#pragma once
// --log FILE: the console's traffic log as text lines, passwords masked, each drained
// line written through a checked stream (a failed write ends the run, cli/Output), as
// UTF-8.
#include <memory>
#include <string>

#include "platform/ErrorCodes.h"

class OutputStream;

class TrafficFile {
public:
    TrafficFile();
    ~TrafficFile();
    TrafficFile(const TrafficFile&) = delete;
    TrafficFile& operator=(const TrafficFile&) = delete;

    // The file named `name` (UTF-8), made empty; why not when it cannot be written.
    ErrorCode Open(const std::string& name);
    // Writes what the log holds now; nothing when no log was asked for.
    void Drain();
    void Close();

private:
    std::unique_ptr<OutputStream> log;
};
