// A day beside a unit, as the traffic view lives it: a status poll every 2 s (a line
// sent, a line received: 86400 lines a day) fed through the traffic history into the
// Qt view, shown offscreen and following the newest line. Prints the process's private
// memory after the first hour and after the day, their difference, the history's own
// block, and the time a line costs (taken, shown, painted). One figure a line as
// "name value".
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <QApplication>

#include "frontend/TrafficHistory.h"
#include "qt/TrafficWindow.h"

namespace {
// Private_Clean + Private_Dirty of the whole process, in MB.
double PrivateMb() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    double kb = 0;
    for (std::string line; std::getline(rollup, line);) {
        if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0) {
            kb += std::stod(line.substr(line.find(':') + 1));
        }
    }
    return kb / 1024;
}

TrafficLine PollLine(long second, bool sent) {
    static const char* const kPolled[] = {"Temperature", "SupplyVoltage", "Error"};
    TrafficLine line{};
    line.timeMs = 1796949600000LL + second * 1000;
    line.direction = sent ? TrafficDirection::Sent : TrafficDirection::Received;
    const char* name = kPolled[second / 2 % 3];
    if (sent) {
        std::snprintf(line.text, sizeof line.text, "/Status/%s", name);
    } else {
        std::snprintf(line.text, sizeof line.text, "<VAL> %s %ld", name, 30 + second % 17);
    }
    return line;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TrafficWindow view;
    view.resize(560, 420);
    view.show();
    QApplication::processEvents();
    constexpr long kDay = 24 * 3600;
    double hourMb = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long second = 0; second < kDay; second += 2) {
        const TrafficLine poll[2] = {PollLine(second, true), PollLine(second, false)};
        view.AddLines(poll, 2);
        // The view repaints as it would between two of its 100 ms takes.
        QApplication::processEvents();
        if (second + 2 == 3600) hourMb = PrivateMb();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double dayMb = PrivateMb();
    std::printf("hour_private_mb %.2f\n", hourMb);
    std::printf("day_private_mb %.2f\n", dayMb);
    std::printf("day_private_growth_mb %.2f\n", dayMb - hourMb);
    std::printf("traffic_history_mb %.2f\n", sizeof(TrafficLine) * TrafficHistory::kCapacity / 1048576.0);
    std::printf("traffic_line_us %.1f\n", seconds * 1e6 / kDay);
    return 0;
}
