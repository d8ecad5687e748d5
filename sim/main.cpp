// zl-sim: a simulated ZL-500-40K controller on a pseudo-terminal. Prints the slave's
// path, optionally links it as COMn in a directory (for ZL_CONFIG_PORTS), and serves
// until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "sim/ControlServer.h"
#include "sim/SimulatedController.h"

namespace {
// Text for --help, which prints it to standard output and returns 0, and for Usage, which prints
// it to standard error before a return of 2; each option listed here needs a matching branch in
// Serve's loop, or it is refused as unknown.
const char kUsage[] =
    "usage: zl-sim [options]\n"
    "Serves a simulated ZL-500-40K console on a pseudo-terminal, prints the terminal's\n"
    "path and runs until interrupted (Ctrl+C, SIGTERM).\n"
    "\n"
    "  --link DIR                    also make DIR/COMn a link to it (for ZL_CONFIG_PORTS)\n"
    "  --com N                       the n of that link (default 1)\n"
    "  --firmware V                  the version it reports: 1.01, 1.02, 1.10 (default) or\n"
    "                                any other, which the program does not know\n"
    "  --baud B                      pace its output as a line of B baud (default 19200)\n"
    "  --no-pacing                   answer as fast as the terminal takes it\n"
    "  --seed N                      seed of its random temperature drift (default 1)\n"
    "  --logged-in                   start with a console session open, as after a crash\n"
    "  --silent                      never answer\n"
    "  --garble N                    garble the echo of the next N lines the program sends\n"
    "  --noise                       print a line of noise before the next answer\n"
    "  --hangup-after N              hang up after N commands in an open session\n"
    "  --hangup-after-bytes N        hang up once N bytes have arrived and been answered\n"
    "  --reboot-after N              answer the Nth command with \"Reboot...\"\n"
    "  --slow-prompt MS              print each prompt's closing blank MS milliseconds late\n"
    "  --slow-answer MS              answer each command MS milliseconds after its line\n"
    "  --password-echo HOW           echo a password as typed (clear, the default), as\n"
    "                                stars (stars) or not at all (none)\n"
    "  --receive-buffer N            of what is typed while it prints an answer, keep N bytes\n"
    "                                and lose the rest (a small receive buffer)\n"
    "  --chatter MS                  print a line every MS milliseconds, unasked\n"
    "  --chatter-without-line-ends MS  the same, but bytes that never end a line\n"
    "  --warm D                      Temperature rises D degrees with each read of it\n"
    "  --sag MV                      SupplyVoltage falls MV millivolts with each read\n"
    "  --error-at T                  Error becomes 1 once Temperature has reached T\n"
    "  --control                     alone: serve simulators made on request by tests under\n"
    "                                wine, on a TCP port of 127.0.0.1 that it prints\n"
    "  --help                        this text\n";

// Only reports; each caller then leaves with code 2 itself, by return or by std::exit.
void Usage() { std::fputs(kUsage, stderr); }
}  // namespace

// Declared ahead so main can choose between the control channel and a single simulator.
int Serve(int argc, char** argv);

int main(int argc, char** argv) {
    try {
        // --control counts only as the sole argument: with any other option it reaches Serve's
        // loop, which has no branch for it and answers with the usage and code 2.
        if (argc == 2 && std::strcmp(argv[1], "--control") == 0) return ServeControlChannel();
        return Serve(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zl-sim: %s\n", error.what());
        return 1;
    }
}

// Parses the options, sets up one simulator, prints its slave path and serves until SIGINT or
// SIGTERM; returns 0 after a signal, 1 when linking fails, 2 on bad options.
int Serve(int argc, char** argv) {
    std::string linkDir;
    unsigned com = 1;
    unsigned baud = 19200;
    unsigned seed = 1;
    std::string firmware = "1.10";
    bool loggedIn = false, silent = false, noise = false;
    // 0 means off for each of these: only values above 0 are passed on below.
    int garble = 0, hangupAfter = 0, rebootAfter = 0, chatter = 0, slowPrompt = 0, slowAnswer = 0;
    auto passwordEcho = ControllerConsole::PasswordEcho::Clear;
    long receiveBuffer = 0;
    // -1 means no hang-up; unlike the counts above, 0 is passed on, since the test below is >= 0.
    long hangupAfterBytes = -1;
    bool chatterLines = true;
    long warm = 0, sag = 0, errorAt = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Yields the option's value and moves i past it, so the loop does not read it as an
        // option; when the value is missing it prints the usage and ends the process with 2 at
        // once.
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Later options override earlier ones: "--baud 9600 --no-pacing" leaves baud 0, while
        // "--no-pacing --baud 9600" leaves 9600; std::atoi reads text that is no number as 0.
        if (a == "--link") linkDir = next();
        else if (a == "--com") com = static_cast<unsigned>(std::atoi(next()));
        else if (a == "--firmware") firmware = next();
        else if (a == "--baud") baud = static_cast<unsigned>(std::atoi(next()));
        else if (a == "--no-pacing") baud = 0;
        else if (a == "--seed") seed = static_cast<unsigned>(std::atoi(next()));
        else if (a == "--logged-in") loggedIn = true;
        else if (a == "--silent") silent = true;
        else if (a == "--garble") garble = std::atoi(next());
        else if (a == "--noise") noise = true;
        else if (a == "--hangup-after") hangupAfter = std::atoi(next());
        else if (a == "--hangup-after-bytes") hangupAfterBytes = std::atol(next());
        else if (a == "--reboot-after") rebootAfter = std::atoi(next());
        else if (a == "--slow-prompt") slowPrompt = std::atoi(next());
        else if (a == "--slow-answer") slowAnswer = std::atoi(next());
        else if (a == "--password-echo") {
            // "clear" keeps the default, Clear; any word other than the three gives the usage and
            // 2.
            const std::string how = next();
            if (how == "stars") passwordEcho = ControllerConsole::PasswordEcho::Stars;
            else if (how == "none") passwordEcho = ControllerConsole::PasswordEcho::None;
            else if (how != "clear") {
                Usage();
                return 2;
            }
        }
        else if (a == "--receive-buffer") receiveBuffer = std::atol(next());
        else if (a == "--warm") warm = std::atol(next());
        else if (a == "--sag") sag = std::atol(next());
        else if (a == "--error-at") errorAt = std::atol(next());
        else if (a == "--chatter") chatter = std::atoi(next());
        else if (a == "--chatter-without-line-ends") {
            // Sets the interval and clears chatterLines; a later plain --chatter changes only the
            // interval, so "--chatter-without-line-ends 50 --chatter 100" still sends no line
            // ends, every 100 ms.
            chatter = std::atoi(next());
            chatterLines = false;
        }
        else {
            Usage();
            return 2;
        }
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // New threads inherit this mask, so neither signal is delivered to the server thread; both
    // stay pending until sigwait below takes one.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before the server thread starts

    SimulatedController controller(baud, seed);
    // Every setting goes in through one call under the server's lock; SetStatusCourse, the slow
    // timings and the password echo are set even when left at their defaults.
    controller.WithConsole([&](ControllerConsole& c) {
        c.SetFirmware(firmware);
        c.SetSilent(silent);
        if (loggedIn) c.StartLoggedIn();
        if (garble > 0) c.GarbleNextCommands(garble);
        if (noise) c.InjectNoise();
        if (hangupAfter > 0) c.HangUpAfterCommands(hangupAfter);
        if (rebootAfter > 0) c.RebootOnCommand(rebootAfter);
        c.SetStatusCourse(warm, sag, errorAt);
        c.SetSlowPrompt(slowPrompt);
        c.SetSlowAnswer(slowAnswer);
        c.SetPasswordEcho(passwordEcho);
    });
    // Only a positive value is converted to size_t; 0 or less leaves the unit losing nothing.
    if (receiveBuffer > 0) controller.LoseTypedWhilePrinting(static_cast<std::size_t>(receiveBuffer));
    if (chatter > 0) controller.Chatter(chatter, chatterLines);
    if (hangupAfterBytes >= 0) controller.HangUpAfterBytes(hangupAfterBytes);
    // errno is read straight after the failed LinkAs, before anything else can change it.
    if (!linkDir.empty() && !controller.LinkAs(linkDir, com)) {
        std::fprintf(stderr, "zl-sim: cannot link COM%u in %s: %s\n", com, linkDir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // The path goes out only once linking has worked, and is flushed so that a parent reading a
    // pipe, where standard output is fully buffered, sees it at once.
    std::printf("%s\n", controller.SlavePath().c_str());
    std::fflush(stdout);

    int received = 0;
    // Blocks until one of the two blocked signals arrives; which of them it was is not used.
    sigwait(&signals, &received);
    // The server is stopped first, then the COMn link made by LinkAs is removed; a failed removal
    // is ignored and the run still returns 0.
    controller.Stop();
    if (!linkDir.empty()) {
        std::string link = linkDir + "/COM" + std::to_string(com);
        std::remove(link.c_str());
    }
    return 0;
}
