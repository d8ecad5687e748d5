/*
 * Turns each Simulator and BareLine call into one line of text sent over a ControlChannel and the
 * reply it gets back. Ask pairs request and reply under a mutex and accepts only "ok" or "ok "
 * followed by text, throwing std::runtime_error on anything else; AskBytes and AskFlag build on
 * it. Bytes that may hold blanks or line ends travel hex-encoded in both directions. The
 * constructor's request makes the far end, which answers with the port name and a device name.
 */
#include "support/Simulator.h"

#include <cstdlib>
#include <stdexcept>

#include "sim/ControlProtocol.h"
#include "support/ControlChannel.h"

SimulatorEnd::SimulatorEnd(const std::string& make) : channel_(ControlChannel::Open()) {
    // A reply such as "COM7 x" gives port_ "COM7" and ComNumber 7; any other number of words
    // throws, so no object exists without a port.
    std::vector<std::string> names = SplitWords(Ask(make));
    if (names.size() != 2) throw std::runtime_error("the simulator named no port");
    port_ = names[0];
    device_ = DeviceOnThisSystem(names[0], names[1]);
}

SimulatorEnd::~SimulatorEnd() = default;

std::u16string SimulatorEnd::DeviceName() const {
    std::u16string name = u"\\\\.\\";
    // Each byte is widened on its own, so only ASCII names come through unchanged.
    for (unsigned char c : device_) name += static_cast<char16_t>(c);
    return name;
}

std::string SimulatorEnd::Device() const { return device_; }

std::string SimulatorEnd::Port() const { return port_; }

std::u16string SimulatorEnd::PortName() const { return std::u16string(port_.begin(), port_.end()); }

// Reading from index 3 skips "COM": "COM12" gives 12.
unsigned SimulatorEnd::ComNumber() const { return static_cast<unsigned>(std::atoi(port_.c_str() + 3)); }

std::string SimulatorEnd::Ask(const std::string& request) const {
    std::string reply;
    {
        // Only the exchange is locked, so requests and replies from different threads cannot be
        // crossed; checking the reply needs no lock.
        std::lock_guard<std::mutex> lock(mutex_);
        reply = channel_->Ask(request);
    }
    if (reply == "ok") return std::string();
    // "ok" gives an empty string and "ok 3" gives "3"; a reply such as "okay" matches neither and
    // throws.
    if (reply.rfind("ok ", 0) == 0) return reply.substr(3);
    throw std::runtime_error("simulator: " + request + ": " + reply);
}

std::string SimulatorEnd::AskBytes(const std::string& request) const {
    std::string bytes;
    if (!FromHex(Ask(request), &bytes)) throw std::runtime_error("simulator: " + request + ": no hex reply");
    return bytes;
}

// True for exactly "1"; "0" or any other text is false.
bool SimulatorEnd::AskFlag(const std::string& request) const { return Ask(request) == "1"; }

Simulator::Simulator(unsigned baud, unsigned seed)
    : SimulatorEnd("controller " + std::to_string(baud) + " " + std::to_string(seed)) {}

void Simulator::StartLoggedIn() { Ask("start-logged-in"); }

void Simulator::Chatter(int intervalMs, bool endLines) {
    Ask("chatter " + std::to_string(intervalMs) + (endLines ? " 1" : " 0"));
}

void Simulator::HangUpNow() { Ask("hang-up"); }

void Simulator::HangUpAfterBytes(long count) { Ask("hang-up-after-bytes " + std::to_string(count)); }

bool Simulator::HungUp() const { return AskFlag("hung-up"); }

std::string Simulator::Received() const { return AskBytes("received"); }

std::vector<std::string> Simulator::ReceivedLines() const { return SplitAtLineFeeds(Received()); }

std::vector<TranscriptByte> Simulator::Transcript() const {
    // Each byte comes with its age: the simulator's clock is not ours.
    std::string ages = Ask("transcript");
    // The clock is read once the reply is in, so each byte's time is that moment less the age it
    // came with.
    auto now = std::chrono::steady_clock::now();
    std::vector<TranscriptByte> transcript;
    if (ages.empty()) return transcript;
    for (const std::string& entry : SplitWords(ages)) {
        std::size_t comma = entry.find(',');
        std::string byte;
        // Each entry is "age,hex": "1500,41" is the byte 0x41 received 1.5 ms before now, its age
        // read by atoll up to the comma; an entry without a comma or not decoding to exactly one
        // byte throws.
        if (comma == std::string::npos || !FromHex(entry.substr(comma + 1), &byte) || byte.size() != 1) {
            throw std::runtime_error("simulator: a transcript entry without its byte: " + entry);
        }
        transcript.push_back({now - std::chrono::microseconds(std::atoll(entry.c_str())),
                              static_cast<unsigned char>(byte[0])});
    }
    return transcript;
}

void Simulator::ClearTranscript() { Ask("clear-transcript"); }

bool Simulator::WaitReceived(const std::string& text, int timeoutMs) const {
    // The text goes hex-encoded so its blanks and line feeds cannot split the request's words.
    return AskFlag("wait-received " + ToHex(text) + " " + std::to_string(timeoutMs));
}

void Simulator::SetValue(const std::string& dir, const std::string& name, long value) {
    Ask("set-value " + dir + " " + name + " " + std::to_string(value));
}

std::string Simulator::Value(const std::string& dir, const std::string& name) const {
    return AskBytes("value " + dir + " " + name);
}

void Simulator::SetFirmware(const std::string& version) { Ask("firmware " + ToHex(version)); }

void Simulator::SetSilent(bool silent) { Ask(silent ? "silent 1" : "silent 0"); }

void Simulator::GarbleNextCommands(int count) { Ask("garble " + std::to_string(count)); }

void Simulator::InjectNoise() { Ask("noise"); }

void Simulator::RebootOnCommand(int nth) { Ask("reboot-on-command " + std::to_string(nth)); }

void Simulator::HangUpAfterCommands(int count) { Ask("hang-up-after-commands " + std::to_string(count)); }
void Simulator::LoseCommandsAfter(const std::string& line, int count, int lost) {
    // The line goes hex-encoded, the counts as decimals.
    Ask("lose-commands-after " + ToHex(line) + " " + std::to_string(count) + " " + std::to_string(lost));
}

void Simulator::LoseLinesAfter(const std::string& line, int count, int lost) {
    Ask("lose-lines-after " + ToHex(line) + " " + std::to_string(count) + " " + std::to_string(lost));
}

void Simulator::SetSlowPrompt(int ms) { Ask("slow-prompt " + std::to_string(ms)); }

void Simulator::ChatterInPrompts(int count) { Ask("chatter-in-prompts " + std::to_string(count)); }

void Simulator::SetSlowAnswer(int ms) { Ask("slow-answer " + std::to_string(ms)); }

void Simulator::SetPasswordEcho(const std::string& how) { Ask("password-echo " + how); }

void Simulator::LoseTypedWhilePrinting(long bytes) { Ask("receive-buffer " + std::to_string(bytes)); }

// The reply is read with atol, so a reply that is not a number counts as 0.
long Simulator::BytesLost() const { return std::atol(Ask("bytes-lost").c_str()); }

std::vector<double> Simulator::TurnaroundsMs() const {
    std::vector<double> turnarounds;
    const std::string micros = Ask("turnarounds");
    if (micros.empty()) return turnarounds;
    // Microseconds become milliseconds: "2500" gives 2.5.
    for (const std::string& word : SplitWords(micros)) turnarounds.push_back(std::atoll(word.c_str()) / 1000.0);
    return turnarounds;
}
void Simulator::SetStatusCourse(long degreesPerRead, long millivoltsPerRead, long errorAt) {
    Ask("status-course " + std::to_string(degreesPerRead) + " " + std::to_string(millivoltsPerRead) + " " +
        std::to_string(errorAt));
}

std::string Simulator::Password() const { return AskBytes("password"); }

bool Simulator::Running() const { return AskFlag("running"); }

BareLine::BareLine() : SimulatorEnd("line") {}

void BareLine::Write(const std::string& bytes) { Ask("write " + ToHex(bytes)); }

// Whatever the far end got within timeoutMs, decoded; empty when nothing came.
std::string BareLine::ReadAvailable(int timeoutMs) { return AskBytes("read " + std::to_string(timeoutMs)); }

void BareLine::HangUp() { Ask("hang-up"); }
