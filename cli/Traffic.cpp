#include "cli/Traffic.h"

#include <cstdio>

#include "cli/Output.h"
#include "console/TrafficLog.h"

TrafficFile::TrafficFile() = default;

TrafficFile::~TrafficFile() { Close(); }

bool TrafficFile::Open(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file) log = std::make_unique<OutputStream>(file, "the log " + path);
    return file != nullptr;
}

void TrafficFile::Drain() {
    TrafficLine lines[128];
    for (int n; (n = TakeTraffic(lines, 128)) > 0;) {
        std::string text;
        for (int i = 0; i < n; ++i) {
            char line[kTrafficTextSize];
            FormatTrafficLine(lines[i], line);
            text += std::string(line) + "\n";
        }
        if (log) log->Write(text);
    }
}

void TrafficFile::Close() {
    Drain();
    if (log) log->Close();
}
