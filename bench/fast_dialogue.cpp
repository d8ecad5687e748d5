// Times zl-cli as a whole process against the simulator paced as a line of 19200 and of
// 2400 baud, with the fixed pauses and with --fast: login and read-out (get), the load
// of a full parameter file and its diff. Each beside the wire-time limit of the bytes it
// moved (both ways, 10 bits a byte), and their ratio; then what the guard gap before
// each line costs the fast read-out, and the read-out against a console that echoes the
// password as stars. One figure a line as "name value".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "console/Pacing.h"
#include "sim/SimulatedController.h"

extern char** environ;

namespace {
// Every value a parameter file carries, none the controller has yet.
const char kFullFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZL-Config><Program><Version>1.0</Version></Program>"
    "<Controller><Version>Firmware-Version ZL-500-40K 1.10</Version>"
    "<System><Baud>19200</Baud><Echo>0</Echo></System>"
    "<Config><Mode>0</Mode><TriggerSource>1</TriggerSource><Edge>1</Edge><Current>5000</Current>"
    "<Delay>100</Delay><TimeOn>1000</TimeOn><CycleTime>20000</CycleTime><TriggerOut>3</TriggerOut>"
    "<ReadyOut>2</ReadyOut><AutoStart>1</AutoStart></Config></Controller></ZL-Config>\n";

struct Run {
    double ms = -1;
    double wireLimitMs = 0;
    std::vector<double> turnaroundsMs;
    bool fellBack = false;  // the fast dialogue turned itself off
};

Run TimeCli(const std::string& command, unsigned baud, bool fast, const std::string& dir, bool maskedEcho = false) {
    SimulatedController sim(baud);
    if (maskedEcho) sim.WithConsole([](ControllerConsole& c) { c.SetPasswordEcho(ControllerConsole::PasswordEcho::Stars); });
    sim.LinkAs(dir, 1);
    setenv("ZL_CONFIG_PORTS", dir.c_str(), 1);
    std::vector<std::string> args = {ZL_CLI, "--port", "COM1", "--quiet", command};
    if (command != "get") args.push_back(dir + "/full.xml");
    if (fast) args.push_back("--fast");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    const std::string errors = dir + "/stderr";
    posix_spawn_file_actions_addopen(&quiet, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    auto start = std::chrono::steady_clock::now();
    pid_t child = -1;
    int status = 0;
    if (posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), environ) == 0) waitpid(child, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&quiet);
    Run run;
    // A diff that finds the file different from the unit is a diff that ran (exit 1).
    const bool ran = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || (command == "diff" && WEXITSTATUS(status) == 1));
    if (ran) run.ms = ms;
    const double bytes = static_cast<double>(sim.Received().size()) + static_cast<double>(sim.BytesSent());
    run.wireLimitMs = bytes * 10.0 * 1000.0 / baud;
    run.turnaroundsMs = sim.TurnaroundsMs();
    std::ifstream said(errors);
    const std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    run.fellBack = text.find("fast dialogue off") != std::string::npos;
    return run;
}

double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Print(const std::string& name, double value, const char* format = "%.0f") {
    std::printf("%s ", name.c_str());
    std::printf(format, value);
    std::printf("\n");
    std::fflush(stdout);
}
}  // namespace

int main() {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("zl-bench-fast-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/full.xml") << kFullFile;
    for (const char* command : {"get", "load", "diff"}) {
        const std::string name = std::string(command) == "get" ? "readout" : command;
        for (unsigned baud : {19200u, 2400u}) {
            const std::string suffix = baud == 19200 ? "" : "_" + std::to_string(baud);
            for (bool fast : {false, true}) {
                const Run run = TimeCli(command, baud, fast, dir);
                const std::string prefix = name + (fast ? "_fast" : "_fixed");
                Print(prefix + "_ms" + suffix, run.ms);
                Print(prefix + "_wire_limit_ms" + suffix, run.wireLimitMs);
                Print(prefix + "_wire_ratio" + suffix, run.ms / run.wireLimitMs, "%.3f");
                if (name == "readout" && fast && baud == 19200) {
                    Print("fast_readout_ms", run.ms);
                    Print("wire_limit_ms", run.wireLimitMs);
                    Print("fast_readout_wire_ratio", run.ms / run.wireLimitMs, "%.3f");
                    // Each line written waits kGuardGapMs of quiet after the prompt; the
                    // turnaround the simulator sees adds the program's own reaction.
                    std::vector<double> turnarounds(run.turnaroundsMs.begin() + std::min<std::size_t>(1, run.turnaroundsMs.size()),
                                                    run.turnaroundsMs.end());
                    Print("guard_gap_ms", kGuardGapMs);
                    Print("fast_readout_lines", static_cast<double>(turnarounds.size()));
                    Print("fast_readout_turnaround_median_ms", Median(turnarounds), "%.2f");
                    Print("guard_gap_cost_ms", kGuardGapMs * static_cast<double>(turnarounds.size()));
                    Print("guard_gap_share", kGuardGapMs * static_cast<double>(turnarounds.size()) / run.ms, "%.3f");
                }
            }
        }
    }
    // A console that masks the password's echo: the fast dialogue stays on.
    for (bool fast : {false, true}) {
        const Run run = TimeCli("get", 19200, fast, dir, true);
        const std::string prefix = std::string("readout_masked_echo") + (fast ? "_fast" : "_fixed");
        Print(prefix + "_ms", run.ms);
        Print(prefix + "_wire_limit_ms", run.wireLimitMs);
        Print(prefix + "_wire_ratio", run.ms / run.wireLimitMs, "%.3f");
        if (fast) Print("readout_masked_echo_fast_fell_back", run.fellBack ? 1 : 0);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
