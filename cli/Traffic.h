#pragma once
// --log FILE: the console's traffic log as text lines, passwords masked, each drained
// line written through a checked stream (a failed write ends the run, cli/Output).
#include <memory>
#include <string>

class OutputStream;

class TrafficFile {
public:
    TrafficFile();
    ~TrafficFile();
    TrafficFile(const TrafficFile&) = delete;
    TrafficFile& operator=(const TrafficFile&) = delete;

    bool Open(const std::string& path);
    // Writes what the log holds now; nothing when no log was asked for.
    void Drain();
    void Close();

private:
    std::unique_ptr<OutputStream> log;
};
