/*
 * Serves a test's text requests against one simulated controller or one pseudo-terminal line.
 * Until one of them is made, every request goes to Make; after that, requests go to the
 * controller's table or to the three line verbs. Numbers and hex byte strings are checked before
 * use. Replies start with "ok" and an optional payload, or with "error" and a reason; any
 * exception thrown while serving becomes such a reply.
 */
#include "sim/ControlSession.h"

#include <chrono>
#include <stdexcept>

#include "sim/ControlProtocol.h"

namespace {
using Words = std::vector<std::string>;

// Accepts only text that std::stol reads in full. "12" gives 12, while "12x" (2 of 3 used), "" or
// an overflow (0 used) throw invalid_argument, which Handle turns into an error reply.
long Number(const std::string& text) {
    std::size_t used = 0;
    long value = 0;
    try {
        value = std::stol(text, &used);
    } catch (const std::logic_error&) {  // no number, or out of range
        used = 0;
    }
    if (used == 0 || used != text.size()) throw std::invalid_argument("not a number: " + text);
    return value;
}

// Throws like Number when FromHex rejects the text, so a bad argument fails before the simulator
// is touched.
std::string Bytes(const std::string& hex) {
    std::string bytes;
    if (!FromHex(hex, &bytes)) throw std::invalid_argument("not hex: " + hex);
    return bytes;
}

// An empty payload gives a bare "ok", so a reply never ends in a space.
std::string Ok(const std::string& payload = std::string()) { return payload.empty() ? "ok" : "ok " + payload; }
std::string Flag(bool on) { return on ? "ok 1" : "ok 0"; }

// Each byte with its age in microseconds: the far end has a clock of its own.
std::string Ages(const std::vector<ReceivedByte>& transcript) {
    // One reading of now, taken before the loop, serves every byte. A byte received 2.5 ms ago
    // reads as "2500," followed by its hex.
    auto now = std::chrono::steady_clock::now();
    std::string text;
    for (const ReceivedByte& b : transcript) {
        auto age = std::chrono::duration_cast<std::chrono::microseconds>(now - b.time).count();
        text += (text.empty() ? "" : " ") + std::to_string(age) + "," + ToHex(std::string(1, static_cast<char>(b.byte)));
    }
    return text;
}

// What a test may ask of a controller: the simulator's own calls, and the few changes
// of its console model that the tests make.
struct ControllerRequest {
    // Matched against the first word; arguments is the exact count of words after it, and serve
    // receives only those words.
    const char* verb;
    std::size_t arguments;
    std::string (*serve)(SimulatedController& sim, const Words& a);
};

// Runs the change on the console model through the simulator's WithConsole and answers a bare ok.
std::string Console(SimulatedController& sim, const std::function<void(ControllerConsole&)>& change) {
    sim.WithConsole(change);
    return Ok();
}

// Searched in order by ForController; the first entry whose verb and argument count both match
// serves. A known verb with the wrong count gets the not-a-controller-request error.
const ControllerRequest kControllerRequests[] = {
    {"received", 0, [](SimulatedController& sim, const Words&) { return Ok(ToHex(sim.Received())); }},
    {"transcript", 0, [](SimulatedController& sim, const Words&) { return Ok(Ages(sim.Transcript())); }},
    {"clear-transcript", 0, [](SimulatedController& sim, const Words&) { sim.ClearTranscript(); return Ok(); }},
    {"wait-received", 2,
     [](SimulatedController& sim, const Words& a) { return Flag(sim.WaitReceived(Bytes(a[0]), int(Number(a[1])))); }},
    {"start-logged-in", 0, [](SimulatedController& sim, const Words&) { sim.StartLoggedIn(); return Ok(); }},
    {"chatter", 2,
     [](SimulatedController& sim, const Words& a) { sim.Chatter(int(Number(a[0])), Number(a[1]) != 0); return Ok(); }},
    {"hang-up", 0, [](SimulatedController& sim, const Words&) { sim.HangUpNow(); return Ok(); }},
    {"hang-up-after-bytes", 1, [](SimulatedController& sim, const Words& a) { sim.HangUpAfterBytes(Number(a[0])); return Ok(); }},
    {"hung-up", 0, [](SimulatedController& sim, const Words&) { return Flag(sim.HungUp()); }},
    {"set-value", 3,
     [](SimulatedController& sim, const Words& a) {
         // Arguments are parsed into locals before Console is called, as in the entries below, so
         // a malformed number throws before the console model changes.
         long value = Number(a[2]);
         return Console(sim, [&](ControllerConsole& c) { c.SetValue(a[0], a[1], value); });
     }},
    {"value", 2,
     [](SimulatedController& sim, const Words& a) {
         std::string value;
         // Copied out through WithConsole into a local, then sent as hex, so any bytes survive a
         // reply that is split on spaces.
         sim.WithConsole([&](ControllerConsole& c) { value = c.Value(a[0], a[1]); });
         return Ok(ToHex(value));
     }},
    {"firmware", 1,
     [](SimulatedController& sim, const Words& a) {
         std::string version = Bytes(a[0]);
         return Console(sim, [&](ControllerConsole& c) { c.SetFirmware(version); });
     }},
    {"silent", 1,
     [](SimulatedController& sim, const Words& a) {
         bool silent = Number(a[0]) != 0;
         return Console(sim, [&](ControllerConsole& c) { c.SetSilent(silent); });
     }},
    {"garble", 1,
     [](SimulatedController& sim, const Words& a) {
         int count = int(Number(a[0]));
         return Console(sim, [&](ControllerConsole& c) { c.GarbleNextCommands(count); });
     }},
    {"noise", 0, [](SimulatedController& sim, const Words&) { return Console(sim, [](ControllerConsole& c) { c.InjectNoise(); }); }},
    {"reboot-on-command", 1,
     [](SimulatedController& sim, const Words& a) {
         int nth = int(Number(a[0]));
         return Console(sim, [&](ControllerConsole& c) { c.RebootOnCommand(nth); });
     }},
    {"hang-up-after-commands", 1,
     [](SimulatedController& sim, const Words& a) {
         int count = int(Number(a[0]));
         return Console(sim, [&](ControllerConsole& c) { c.HangUpAfterCommands(count); });
     }},
    {"lose-commands-after", 3,
     [](SimulatedController& sim, const Words& a) {
         std::string line = Bytes(a[0]);
         int count = int(Number(a[1])), lost = int(Number(a[2]));
         return Console(sim, [&](ControllerConsole& c) { c.LoseCommandsAfter(line, count, lost); });
     }},
    {"lose-lines-after", 3,
     [](SimulatedController& sim, const Words& a) {
         std::string line = Bytes(a[0]);
         int count = int(Number(a[1])), lost = int(Number(a[2]));
         return Console(sim, [&](ControllerConsole& c) { c.LoseLinesAfter(line, count, lost); });
     }},
    {"password-echo", 1,
     [](SimulatedController& sim, const Words& a) {
         const std::string how = a[0];
         // Only these three words are accepted; anything else throws before the console is
         // touched. "clear" is the remaining case of the choice below.
         if (how != "clear" && how != "stars" && how != "none") throw std::invalid_argument("not an echo: " + how);
         const auto echo = how == "stars"  ? ControllerConsole::PasswordEcho::Stars
                           : how == "none" ? ControllerConsole::PasswordEcho::None
                                           : ControllerConsole::PasswordEcho::Clear;
         return Console(sim, [&](ControllerConsole& c) { c.SetPasswordEcho(echo); });
     }},
    {"chatter-in-prompts", 1,
     [](SimulatedController& sim, const Words& a) {
         int count = int(Number(a[0]));
         return Console(sim, [&](ControllerConsole& c) { c.ChatterInPrompts(count); });
     }},
    {"slow-answer", 1,
     [](SimulatedController& sim, const Words& a) {
         int ms = int(Number(a[0]));
         return Console(sim, [&](ControllerConsole& c) { c.SetSlowAnswer(ms); });
     }},
    {"slow-prompt", 1,
     [](SimulatedController& sim, const Words& a) {
         int ms = int(Number(a[0]));
         return Console(sim, [&](ControllerConsole& c) { c.SetSlowPrompt(ms); });
     }},
    {"receive-buffer", 1,
     [](SimulatedController& sim, const Words& a) {
         // Set on the simulator itself, not on its console model as most entries around it are.
         sim.LoseTypedWhilePrinting(std::size_t(Number(a[0])));
         return Ok();
     }},
    {"bytes-lost", 0, [](SimulatedController& sim, const Words&) { return Ok(std::to_string(sim.BytesLost())); }},
    {"turnarounds", 0,
     [](SimulatedController& sim, const Words&) {
         std::string text;  // in microseconds
         for (double ms : sim.TurnaroundsMs()) {
             // Each turnaround in milliseconds is truncated to whole microseconds: 1.2345 ms gives
             // 1234.
             text += (text.empty() ? "" : " ") + std::to_string(static_cast<long long>(ms * 1000.0));
         }
         return Ok(text);
     }},
    {"status-course", 3,
     [](SimulatedController& sim, const Words& a) {
         long degrees = Number(a[0]), millivolts = Number(a[1]), errorAt = Number(a[2]);
         return Console(sim, [&](ControllerConsole& c) { c.SetStatusCourse(degrees, millivolts, errorAt); });
     }},
    {"password", 0,
     [](SimulatedController& sim, const Words&) {
         std::string password;
         sim.WithConsole([&](ControllerConsole& c) { password = c.Password(); });
         // Hex, as for value, so a password with spaces or control bytes still reads back as one
         // word.
         return Ok(ToHex(password));
     }},
    {"running", 0,
     [](SimulatedController& sim, const Words&) {
         bool running = false;
         sim.WithConsole([&](ControllerConsole& c) { running = c.Running(); });
         return Flag(running);
     }},
};
}  // namespace

ControlSession::ControlSession(PortNamer namer) : namer_(std::move(namer)) {}

ControlSession::~ControlSession() = default;

std::string ControlSession::Handle(const std::string& request) {
    // Dispatch goes by what exists: with nothing made yet, to Make; with a controller, to its
    // table; with a line, to ForLine. A thrown exception, such as a bad number, becomes "error "
    // followed by its message.
    Words words = SplitWords(request);
    try {
        if (!controller_ && !line_) return Make(words);
        return controller_ ? ForController(words) : ForLine(words);
    } catch (const std::exception& error) {
        return std::string("error ") + error.what();
    }
}

// "controller BAUD SEED" or "line"; the reply names the port and the terminal.
std::string ControlSession::Make(const Words& words) {
    std::string device;
    // The word count must match exactly: "controller 115200 7" makes a controller with those two
    // numbers, while "controller 115200" falls through to the error.
    if (words[0] == "controller" && words.size() == 3) {
        controller_ = std::make_unique<SimulatedController>(unsigned(Number(words[1])), unsigned(Number(words[2])));
        device = controller_->SlavePath();
    } else if (words[0] == "line" && words.size() == 1) {
        line_ = std::make_unique<PtyPair>();
        device = line_->SlavePath();
    } else {
        return "error first make a controller or a line";
    }
    // The controller or line is kept even when no port is found, so later requests go to it rather
    // than to Make again.
    port_ = namer_(device);
    if (!port_) return "error no free port for " + device;
    // The reply is "ok ", then the port's name, a space, and the slave path.
    return Ok(port_->Name() + " " + device);
}

std::string ControlSession::ForController(const Words& words) {
    for (const ControllerRequest& r : kControllerRequests) {
        if (words[0] == r.verb && words.size() == r.arguments + 1) {
            // Only the words after the verb are passed, so a[0] in each entry is the first
            // argument.
            return r.serve(*controller_, Words(words.begin() + 1, words.end()));
        }
    }
    return "error not a controller request: " + words[0];
}

std::string ControlSession::ForLine(const Words& words) {
    if (words[0] == "write" && words.size() == 2) {
        line_->Write(Bytes(words[1]));
        return Ok();
    }
    // The number goes to ReadAvailable as given, and whatever comes back is sent as hex.
    if (words[0] == "read" && words.size() == 2) return Ok(ToHex(line_->ReadAvailable(int(Number(words[1])))));
    // This hang-up acts on the line. The controller's table has its own hang-up, chosen by which
    // object was made.
    if (words[0] == "hang-up" && words.size() == 1) {
        line_->HangUp();
        return Ok();
    }
    return "error not a line request: " + words[0];
}
