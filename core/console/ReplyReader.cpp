#include "console/ReplyReader.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "console/Pacing.h"
#include "console/TrafficLog.h"
#include "platform/Event.h"
#include "platform/Threading.h"
#include "serial/SerialReadln.h"
#include "state/ConsoleLine.h"
#include "state/ControlBlock.h"
#include "state/ParameterTable.h"
#include "state/TextOps.h"

const char LineEnd[] = "\n";

namespace {
// The empty lines a command's exchange may take once the fast dialogue gave up: as
// many as the attempts at a command.
constexpr int kFallbackAttempts = 4;

using Clock = std::chrono::steady_clock;

unsigned MsSince(Clock::time_point then) {
    return static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - then).count());
}

// The fast dialogue's wait for a line: true with it in ConsoleLine; false when the
// console waits at its prompt after the echo (nothing more is coming), when the line
// is lost or the program ends, and at `deadline` (then the fast dialogue ends with
// `reason`).
bool NextLineOrPrompt(Clock::time_point deadline, unsigned reason) {
    for (;;) {
        if (ReadConsoleLine() != 0) return true;
        if (ControlBlock.quit.load() || SerialPort.LineLost()) return false;
        unsigned waitMs = 10;
        if (!EchoDue() && ConsoleWaits(&waitMs)) return false;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            EndFastDialogue(reason);
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        WaitForConsole(std::min(waitMs, static_cast<unsigned>(left)));
    }
}

// The fast dialogue's drain: the lines pending and still coming, until the console
// waits at its prompt. Gives up where the fixed drain would end: after 100 ms without
// a complete line (quiet: true), or lines for kMaxDiscardRounds rounds (false).
bool DrainToPrompt() {
    const Clock::time_point start = Clock::now();
    Clock::time_point lastLine = start;
    for (;;) {
        if (ControlBlock.quit.load()) return false;
        if (ReadConsoleLine() != 0) {
            if (!FastDialogue()) return DiscardInput(LogReceived);  // again, at the fixed pace
            lastLine = Clock::now();
            continue;
        }
        if (SerialPort.LineLost()) return true;
        unsigned waitMs = 10;
        if (!EchoDue() && ConsoleWaits(&waitMs)) return true;
        if (MsSince(lastLine) >= kQuietRounds * 10) {
            EndFastDialogue(223);
            return true;
        }
        if (MsSince(start) >= kMaxDiscardRounds * 10) return false;
        WaitForConsole(waitMs);
    }
}
}  // namespace

ReplyCode ClassifyReply(int waitRounds) {
    ConsoleLine[0] = 0;
    if (FastDialogue()) {
        if (!NextLineOrPrompt(ReplyDeadline(waitRounds), 224)) ConsoleLine[0] = 0;
        return ClassifyLine(ConsoleLine);
    }
    while (ReadConsoleLine() == 0) {
        // A program that is ending does not wait out the controller, nor does a line
        // that is gone.
        if (waitRounds < 0 || ControlBlock.quit.load() || SerialPort.LineLost()) break;
        --waitRounds;
        SleepMs(10);
    }
    return ClassifyLine(ConsoleLine);
}

bool AwaitPrompt(ReplyCode prompt, int waitRounds) {
    for (;; --waitRounds) {
        char unfinished[kLineBufferSize];
        if (!SerialPort.PeekUnfinishedLine(unfinished)) return false;
        ReplyCode shown = ClassifyLine(unfinished);
        if (shown == prompt) return true;
        // Still arriving ("Pass"), or nothing yet; any other prompt is a wrong turn.
        if (shown != ReplyOther && shown != ReplyNone) return false;
        if (waitRounds < 0 || ControlBlock.quit.load() || SerialPort.LineLost()) return false;
        WaitForConsole(10);
    }
}

int ReadConsoleLine() {
    int count = ReadLine(ConsoleLine);
    if (count != 0) {
        LogReceived(ConsoleLine);
        NoteLineTaken(ConsoleLine);
    }
    return count;
}

bool ReadMessageLine() {
    if (FastDialogue()) return NextLineOrPrompt(Clock::now() + std::chrono::milliseconds(kQuietRounds * 10), 223);
    return ReadConsoleLine() != 0;
}

bool DiscardConsoleInput() {
    if (FastDialogue()) return DrainToPrompt();
    return DiscardInput(LogReceived);
}

bool AwaitQuietConsole() {
    // Quiet is no byte at all, not merely no line: a console that babbles without line
    // ends leaves nothing to drop, yet it waits at no prompt. Judged on the bytes
    // received (dropped ones too), it is found out however fast the ring is read.
    std::uint64_t seen = SerialPort.BytesReceived();
    int quiet = 0;
    for (int round = 0; quiet < kQuietRounds; ++round) {
        if (round == kMaxDiscardRounds || ControlBlock.quit.load()) return false;
        char line[kLineBufferSize];
        const bool took = SerialPort.TakeLine(line) != 0;
        if (took) LogReceived(line);
        const std::uint64_t received = SerialPort.BytesReceived();
        quiet = took || received != seen ? 0 : quiet + 1;
        seen = received;
        // Bytes may reach the port late and in bursts: a console whose prompt is
        // followed by more of its own is not waiting, however still it seems.
        if (quiet == kQuietRounds && !SerialPort.LineLost()) {
            char tail[kLineBufferSize];
            SerialPort.PeekTail(tail);
            if (tail[0] != 0 && !PromptComplete(tail)) quiet = 0;
        }
        SleepMs(10);
    }
    return true;
}

bool ExtractValue(const char* line, int index, char* value) {
    if (index < 0 || index >= kParameterCount) return false;
    if (!std::strstr(line, "<VAL>") || !std::strstr(line, kParameterNames[index])) return false;
    int blanks = 0;
    int position = 0;
    while (position < kValueSize && line[position] != 0 && blanks < 2) {
        if (line[position] == ' ') ++blanks;
        ++position;
    }
    if (blanks != 2) return false;
    CopyText(value, kValueSize, line + position, kValueSize - 1);
    return true;
}

bool ParseValueLine(int index) {
    char value[kValueSize];
    if (!ExtractValue(ConsoleLine, index, value)) return false;
    return SetParameterText(index, value);
}

namespace {
// `prompted`: the line answers a prompt (fast: it waits for the prompt whole).
bool Write(const char* text, bool secret, bool prompted) {
    // An ending program begins no line; one already going out is finished by the port.
    if (ControlBlock.quit.load()) return false;
    if (FastDialogue() && prompted) {
        AwaitTurn();
        if (ControlBlock.quit.load()) return false;
    }
    NoteWritten(text, prompted, secret);
    LogSent(text, secret);
    // A port that takes no more (flow control held for good) ends the line as lost.
    const auto length = static_cast<std::uint32_t>(std::strlen(text));
    const ErrorCode e = SerialPort.Write(text, length, nullptr, nullptr, SerialPort.WriteTimeLimit(length));
    NoteWriteDone();
    if (!FastDialogue()) SleepMs(100);
    return e == kErrorSuccess;
}
}  // namespace

void WriteToConsole(const char* text) { Write(text, false, true); }

void WriteUnpromptedToConsole(const char* text) { Write(text, false, false); }

bool WriteSecretToConsole(const char* text) { return Write(text, true, true); }

bool SendCommand(const char* command) {
    char line[100];
    CopyText(line, sizeof line, command, 99);
    if (std::strlen(line) < 99) AppendText(line, LineEnd, 1);
    const bool startedFast = FastDialogue();
    int emptyLines = 0;
    for (;;) {
        // A console that never falls quiet is as good as one that shows no prompt.
        // (A fast drain that cannot judge ends as the fixed one would: quiet.)
        if (!DiscardConsoleInput()) {
            ControlBlock.connectionLost = true;
            return false;
        }
        const bool fast = FastDialogue();
        WriteToConsole(LineEnd);
        ++emptyLines;
        const ReplyCode code = ClassifyReply(100);
        // What the fast dialogue could not judge before the command went out: the
        // exchange again, at the fixed pace.
        if (fast && !FastDialogue()) continue;
        if (code != ReplyPrompt) {
            // The first empty line after the fast dialogue gave up may meet a unit still
            // busy with what could not be judged, and be lost: it is tried again as a
            // command whose answer never came.
            const bool fellBack = startedFast && !FastDialogue();
            if (fellBack && code == ReplyNone && emptyLines < kFallbackAttempts && !ControlBlock.quit.load() &&
                !SerialPort.LineLost()) {
                continue;
            }
            ControlBlock.connectionLost = true;
            return false;
        }
        if (fast && !AwaitTurn()) continue;
        WriteToConsole(line);
        return true;
    }
}
