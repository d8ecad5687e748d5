/*
 * Models a serial controller's login shell one byte at a time. Receive echoes each byte, applies
 * any armed line-loss and garble faults, and at a line feed hands the collected line to
 * ProcessLine. ProcessLine acts on the login and password states. In the shell state RunCommand
 * parses the command, and AccessParameter reads or writes one entry of parameters_, with Shown
 * producing the printed figure and MoveStatus advancing status values after a read. Answers come
 * back as ConsoleOutput chunks, each carrying the pause before it.
 */
#include "sim/ControllerConsole.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "resources/StringTable.h"

namespace {
constexpr const char* kModel = "ZL-500-40K";

// Accepts only an optional leading minus followed by decimal digits, at most 12 characters in all,
// so strtol never sees a sign-only or partly numeric string. For example "-40" yields -40, while
// "+5", "-" and "12a" return false and leave *value untouched.
bool ParseNumber(const std::string& text, long* value) {
    if (text.empty() || text.size() > 12) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
    }
    *value = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

// Baud accepts only two discrete rates, so its text lists them instead of a range. Other
// parameters build the range from their bounds: Delay gives "Limits: [5...1000000]".
std::string Limits(const SimParameter& p) {
    if (p.name == "Baud") return "Limits: [9600, 19200]";
    return "Limits: [" + std::to_string(p.minimum) + "..." + std::to_string(p.maximum) + "]";
}
}  // namespace

// Seeding the generator that drives the Temperature drift makes readings repeat for a given seed.
ControllerConsole::ControllerConsole(unsigned seed) : random_(seed) { FactoryDefaults(); }

// Restores the table, the credentials and the stopped state. Each entry is name, dir, value,
// minimum, maximum, readOnly. Names repeat across directories (Current is both a Config setting
// and a Status reading), so every lookup needs the pair. Read-only entries carry 0..0 bounds
// because AccessParameter rejects a write before it checks limits.
void ControllerConsole::FactoryDefaults() {
    parameters_ = {
        {"Mode", "Config", 0, 0, 1, false},
        {"TriggerSource", "Config", 0, 0, 1, false},
        {"Edge", "Config", 0, 0, 1, false},
        {"AutoStart", "Config", 0, 0, 1, false},
        {"Current", "Config", 1000, 100, 20000, false},
        {"Delay", "Config", 5, 5, 1000000, false},
        {"TimeOn", "Config", 100, 10, 50000, false},
        {"CycleTime", "Config", 1000, 100, 60000000, false},
        {"DutyCycle", "Config", 0, 0, 0, true},
        {"ReadyOut", "Config", 0, 0, 5, false},
        {"TriggerOut", "Config", 0, 0, 5, false},
        {"Current", "Status", 0, 0, 0, true},
        {"Temperature", "Status", 35, 0, 0, true},
        {"SupplyVoltage", "Status", 24000, 0, 0, true},
        {"Error", "Status", 0, 0, 0, true},
        {"Echo", "System", 0, 0, 1, false},
        {"Baud", "System", 19200, 9600, 19200, false},
    };
    user_ = "user";
    password_ = "ta-vimek";
    running_ = false;
}

// Skips both login states and lands at the root. No prompt is produced here, so the caller must
// print one itself.
void ControllerConsole::StartLoggedIn() {
    state_ = State::Shell;
    cwd_.clear();
}

// Linear search returning the first entry whose directory and name both match, or null when none
// does.
SimParameter* ControllerConsole::Find(const std::string& dir, const std::string& name) {
    for (SimParameter& p : parameters_) {
        if (p.dir == dir && p.name == name) return &p;
    }
    return nullptr;
}

const SimParameter* ControllerConsole::Find(const std::string& dir, const std::string& name) const {
    for (const SimParameter& p : parameters_) {
        if (p.dir == dir && p.name == name) return &p;
    }
    return nullptr;
}

// Returns the stored value rather than the Shown one, so tests see neither drift nor derived
// figures. An unknown pair yields an empty string.
std::string ControllerConsole::Value(const std::string& dir, const std::string& name) const {
    const SimParameter* p = Find(dir, name);
    return p ? std::to_string(p->value) : std::string();
}

// An unknown pair is ignored without any report.
void ControllerConsole::SetValue(const std::string& dir, const std::string& name, long value) {
    if (SimParameter* p = Find(dir, name)) p->value = value;
}

std::string ControllerConsole::Shown(const SimParameter& p) {
    if (p.name == "DutyCycle") {
        long mode = Find("Config", "Mode")->value;
        long cycle = Find("Config", "CycleTime")->value;
        // Duty cycle is derived, never stored. It is 100 when Mode is nonzero, else TimeOn as a
        // percentage of CycleTime: TimeOn 100 and CycleTime 1000 print 10.00. A cycle of zero or
        // less prints 0.00 instead of dividing by zero.
        double duty = mode != 0 ? 100.0 : cycle > 0 ? Find("Config", "TimeOn")->value * 100.0 / cycle : 0.0;
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", duty);
        return text;
    }
    // While a status course is set, Temperature prints its exact value so each step of the course
    // can be predicted.
    if (p.dir == "Status" && p.name == "Temperature" && degreesPerRead_ != 0) return std::to_string(p.value);
    // random_() % 3 - 1 gives -1, 0 or +1, so a stored 35 prints as 34, 35 or 36 while the stored
    // value stays unchanged.
    if (p.dir == "Status" && p.name == "Temperature") {
        // Drifts a little around its value, as a real heat sink does.
        return std::to_string(p.value + static_cast<long>(random_() % 3) - 1);
    }
    // The measured current mirrors the Config setpoint only while running, and reads 0 otherwise.
    if (p.dir == "Status" && p.name == "Current") {
        return std::to_string(running_ ? Find("Config", "Current")->value : 0);
    }
    return std::to_string(p.value);
}

// Cross-parameter check used by Start and Save. In Mode 0 the pulse must fit the cycle. With the
// defaults, 5 + 100 <= 1000 passes, while TimeOn 1000 with Delay 5 fails. Any nonzero Mode passes
// unchecked.
bool ControllerConsole::Consistent() const {
    if (Find("Config", "Mode")->value != 0) return true;
    long timeOn = Find("Config", "TimeOn")->value;
    long delay = Find("Config", "Delay")->value;
    long cycle = Find("Config", "CycleTime")->value;
    return timeOn <= cycle && delay + timeOn <= cycle;
}

// Ends in a blank with no line end; ProcessLine relies on that trailing blank to recognise a reply
// that finishes with a prompt.
std::string ControllerConsole::Prompt() const {
    return std::string(kModel) + " /" + cwd_ + "> ";
}

void ControllerConsole::Receive(unsigned char byte, std::vector<ConsoleOutput>& out) {
    if (silent_) return;
    // An empty line is swallowed only when LoseLinesAfter armed empty-line loss and the countdown
    // to the trigger line has reached zero. It still uses up one lost line.
    if (atLineStart_ && byte == '\n' && loseEmpty_ && loseAfterLeft_ == 0 && lostLeft_ > 0) {
        --lostLeft_;
        return;
    }
    // A line's fate, garbled or lost, is fixed at its first byte. A bare line feed never reaches
    // here, so an empty line is never marked either way.
    if (atLineStart_ && byte != '\n') {
        garbleLine_ = garbleLeft_ > 0;
        lostLine_ = loseAfterLeft_ == 0 && lostLeft_ > 0;
        atLineStart_ = false;
    }
    // A lost line gets no echo and no answer. Its line feed uses up one lost line and rearms the
    // line-start check.
    if (lostLine_) {
        if (byte == '\n') {
            --lostLeft_;
            lostLine_ = false;
            atLineStart_ = true;
        }
        return;
    }
    // The line feed echoes as CR LF ahead of any answer. The line state is reset before
    // ProcessLine because the command may switch state, for example into a password prompt.
    if (byte == '\n') {
        out.push_back({"\r\n", 0});
        std::string line = lineBuffer_;
        lineBuffer_.clear();
        // The garble budget is spent once per completed line, not once per byte.
        if (garbleLine_) --garbleLeft_;
        garbleLine_ = false;
        atLineStart_ = true;
        ProcessLine(line, out);
        return;
    }
    char echoed = static_cast<char>(byte);
    // A garbled echo swaps the case of letters: the command no longer shows in it.
    if (garbleLine_ && std::isalpha(byte)) echoed = static_cast<char>(byte ^ 0x20);
    // All five password-entry states are listed, so login, su and passwd all follow the same echo
    // setting.
    const bool password = state_ == State::AwaitPassword || state_ == State::SuPassword ||
                          state_ == State::PasswdOld || state_ == State::PasswdNew || state_ == State::PasswdAgain;
    if (password && passwordEcho_ == PasswordEcho::Stars) echoed = '*';
    if (!password || passwordEcho_ != PasswordEcho::None) out.push_back({std::string(1, echoed), 0});
    // A CR is echoed but kept out of the line, so CR LF and a bare LF send the same command. The
    // buffer stops growing at 512 bytes while echo goes on.
    if (byte != '\r' && lineBuffer_.size() < 512) lineBuffer_ += static_cast<char>(byte);
}

// Collects the whole answer in one reply string. Separate chunks are pushed only on a reboot or
// for the delayed closing blank.
void ControllerConsole::ProcessLine(const std::string& line, std::vector<ConsoleOutput>& out) {
    std::string reply;
    int answerDelay = 0;
    // Pending noise is put in front of the answer to the next non-empty line, whatever the state,
    // and only once.
    if (noisePending_ && !line.empty()) {
        reply += std::string("\0\xff\xff", 3) + std::string(300, 'N') + "\r\n";
        noisePending_ = false;
    }
    switch (state_) {
        case State::AwaitUser:
            if (line.empty()) {
                reply += "Login: ";
            } else {
                pendingUser_ = line;
                reply += "Password: ";
                state_ = State::AwaitPassword;
            }
            break;
        case State::AwaitPassword:
            // User and password must both match. A failure goes back to the user prompt rather
            // than asking for the password again.
            if (pendingUser_ == user_ && line == password_) {
                state_ = State::Shell;
                cwd_.clear();
                reply += Prompt();
            } else {
                reply += Line("Access denied!") + "Login: ";
                state_ = State::AwaitUser;
            }
            break;
        case State::SuPassword:
            // su never switches user. Both outcomes return to the shell and differ only in the
            // message.
            if (pendingUser_ != user_ || line != password_) reply += Line("Access denied!");
            state_ = State::Shell;
            reply += Prompt();
            break;
        case State::PasswdOld:
            if (line == password_) {
                reply += "Enter new password: ";
                state_ = State::PasswdNew;
            } else {
                reply += Line("Access denied!") + Prompt();
                state_ = State::Shell;
            }
            break;
        case State::PasswdNew:
            // Only the first 8 characters count, both on entry and on confirmation, so a longer
            // password is cut the same way both times.
            newPassword_ = line.substr(0, 8);
            reply += "Re-enter new password: ";
            state_ = State::PasswdAgain;
            break;
        case State::PasswdAgain:
            if (line.substr(0, 8) == newPassword_) {
                password_ = newPassword_;
            } else {
                reply += Line("Passwords mismatch!");
            }
            state_ = State::Shell;
            reply += Prompt();
            break;
        case State::Shell:
            if (line.empty()) {
                reply += Prompt();
                break;
            }
            // Only non-empty shell lines get the slow-answer delay and count toward commands_.
            answerDelay = slowAnswerMs_;
            ++commands_;
            // RebootOnCommand stores an absolute count. Armed at 3 commands with nth 2, it fires
            // on the 5th, whose answer is replaced by the reboot. Login follows 300 ms later, and
            // the fault disarms itself.
            if (rebootAt_ > 0 && commands_ >= rebootAt_) {
                rebootAt_ = 0;
                out.push_back({reply + Line("Reboot..."), 0});
                out.push_back({"Login: ", 300});
                state_ = State::AwaitUser;
                return;
            }
            RunCommand(line, reply, out);
            // The reboot has already pushed its output, so returning here avoids a second push and
            // skips the fault bookkeeping below.
            if (state_ == State::AwaitUser) return;  // the command rebooted the unit
            break;
    }
    // Counts down on answered lines equal to the trigger line. At zero, Receive starts losing
    // lines. Lost lines never reach here, so they do not count.
    if (loseAfterLeft_ > 0 && line == loseAfterLine_) --loseAfterLeft_;
    // A trailing blank marks a reply ending in a prompt or a question. The chatter goes before
    // that blank, so the text ahead of it no longer ends as a prompt.
    if (chatterInPromptsLeft_ > 0 && !reply.empty() && reply.back() == ' ') {
        --chatterInPromptsLeft_;
        reply.insert(reply.size() - 1, "Chatter\r\n");
    }
    // Every answer ends with a prompt; a slow unit takes its time over the last blank.
    if (slowPromptMs_ > 0 && !reply.empty() && reply.back() == ' ') {
        // The answer delay stays on the first chunk; the closing blank follows after the
        // slow-prompt delay.
        out.push_back({reply.substr(0, reply.size() - 1), answerDelay});
        out.push_back({" ", slowPromptMs_});
        return;
    }
    out.push_back({reply, answerDelay});
}

// Splits at the first blank into command and argument; names are case-sensitive. Each branch that
// falls through gets a prompt appended at the end. su, passwd and FactorySettings return early
// because they print their own question or reboot.
void ControllerConsole::RunCommand(const std::string& line, std::string& reply,
                                   std::vector<ConsoleOutput>& out) {
    std::size_t blank = line.find(' ');
    std::string command = line.substr(0, blank);
    std::string argument = blank == std::string::npos ? std::string() : line.substr(blank + 1);

    if (command == "cd") {
        std::string dir = argument;
        while (!dir.empty() && dir[0] == '/') dir.erase(0, 1);
        if (dir.empty() || dir == "Config" || dir == "Status" || dir == "System") {
            cwd_ = dir;
        } else {
            reply += Line("Directory '" + dir + "' unknown!");
        }
    } else if (command == "Ver") {
        reply += Line("Firmware-Version " + std::string(kModel) + " " + firmware_);
    } else if (command == "su") {
        pendingUser_ = argument;
        reply += "Password: ";
        state_ = State::SuPassword;
        return;
    } else if (command == "passwd") {
        reply += Line("Changing password for " + user_) + "Enter old password: ";
        state_ = State::PasswdOld;
        return;
    } else if (command == "Stop") {
        running_ = false;
    } else if (command == "Start" || command == "Save") {
        if (!Consistent()) {
            reply += Line("Failure! One or more values of this configuration out of range! "
                          "Refer manual for the limits.");
        } else if (command == "Start") {
            running_ = true;
        }
    } else if (command == "FactorySettings") {
        FactoryDefaults();
        // As with a command-count reboot, the reply so far goes out at once and Login follows
        // after 300 ms.
        out.push_back({reply + Line("Reboot..."), 0});
        out.push_back({"Login: ", 300});
        state_ = State::AwaitUser;
        return;
    } else if (command == "Dir") {
        reply += Line("Directory listing of /" + cwd_);
        if (cwd_.empty()) {
            for (const char* dir : {"Config", "Status", "System"}) reply += Line(std::string("<DIR> ") + dir);
        } else {
            for (const SimParameter& p : parameters_) {
                // The listing goes through Shown, so drift and derived values appear here too. Dir
                // does not advance status courses.
                if (p.dir == cwd_) reply += Line("<VAL> " + p.name + " " + Shown(p));
            }
        }
    } else if (command == "Help") {
        char help[2000];
        // The help text is loaded from the string table into a fixed buffer and appended as it
        // stands.
        LoadString(116, help, sizeof help);
        reply += help;
    } else if (command[0] == '/' && firmware_ != "1.01") {
        std::size_t slash = command.find('/', 1);
        std::string dir = command.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        std::string name = slash == std::string::npos ? std::string() : command.substr(slash + 1);
        if (dir != "Config" && dir != "Status" && dir != "System") {
            reply += Line("Directory '" + dir + "' unknown!");
        } else {
            AccessParameter(dir, name, argument, command, reply);
        }
    } else if (!cwd_.empty() && command[0] != '/') {
        // Inside a directory, a bare name addresses that directory's parameter. At the root the
        // same name is unknown.
        AccessParameter(cwd_, command, argument, command, reply);
    } else {
        reply += Line("Command/parameter '" + command + "' unknown!");
    }
    reply += Prompt();
}

// An empty value reads, anything else writes. Either way a successful access answers with the
// <VAL> line showing the printed value.
void ControllerConsole::AccessParameter(const std::string& dir, const std::string& name,
                                        const std::string& value, const std::string& shownName,
                                        std::string& reply) {
    SimParameter* p = Find(dir, name);
    if (!p) {
        reply += Line("Command/parameter '" + shownName + "' unknown!");
        return;
    }
    if (!value.empty()) {
        long number = 0;
        // Read-only is checked before parsing, so any text sent to a status value gets the same
        // message.
        if (p->readOnly) {
            reply += Line("Read-only parameter!");
            return;
        }
        // The value must parse, lie within minimum..maximum and, for Baud, be exactly one of its
        // two rates. Delay 3 fails with its limits plus the extra note. Cross-parameter limits
        // wait for Start or Save.
        if (!ParseNumber(value, &number) || number < p->minimum || number > p->maximum ||
            (p->name == "Baud" && number != 9600 && number != 19200)) {
            reply += Line("Value not accepted!") + Line(Limits(*p));
            if (p->name == "Delay") reply += Line("Take notice of further parameter-depended limits");
            return;
        }
        p->value = number;
    }
    reply += Line("<VAL> " + p->name + " " + Shown(*p));
    // Status values move only after a plain read, and only after being shown, so the first read
    // prints the starting value.
    if (value.empty() && p->dir == "Status") MoveStatus(*p);
}

void ControllerConsole::SetStatusCourse(long degreesPerRead, long millivoltsPerRead, long errorAt, long errorCode) {
    degreesPerRead_ = degreesPerRead;
    millivoltsPerRead_ = millivoltsPerRead;
    errorAt_ = errorAt;
    errorCode_ = errorCode;
}

// A status value moves on by its course once it has been read.
void ControllerConsole::MoveStatus(SimParameter& p) {
    // With 2 degrees per read from 35 and errorAt 40, reads print 35, 37 and 39. After the third
    // read the value becomes 41 >= 40 and Error takes errorCode_. Nothing here clears Error again.
    if (p.name == "Temperature" && degreesPerRead_ != 0) {
        p.value += degreesPerRead_;
        if (errorAt_ > 0 && p.value >= errorAt_) Find("Status", "Error")->value = errorCode_;
    }
    // Supply voltage stops at 0 instead of going negative.
    if (p.name == "SupplyVoltage") p.value = std::max(0L, p.value - millivoltsPerRead_);
}
