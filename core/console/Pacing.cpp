#include "console/Pacing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "console/LineKinds.h"
#include "console/TrafficLog.h"
#include "platform/Threading.h"
#include "resources/StringTable.h"
#include "serial/SerialReadln.h"
#include "state/ControlBlock.h"
#include "state/StatusLine.h"
#include "state/TextOps.h"

namespace {
using Clock = std::chrono::steady_clock;

std::atomic<bool> chosen{false};

// The session's state; the worker's own, but for whether it is fast.
std::atomic<bool> fast{false};
bool atPrompt = false;  // a wait ended with the console at its prompt, nothing pending
char promptShown[kLineBufferSize];
bool echoDue = false;
std::uint32_t linesBeforeEcho = 0;  // complete lines that were pending when it was written
char expectedEcho[kLineBufferSize];  // may hold a password: wiped once compared
std::size_t echoPromptLength = 0;    // of the prompt it begins with
bool echoSecret = false;             // a password's: the console may mask it
Clock::time_point lastWriteDone;
// One of the fixed pacing's 10 ms rounds as this machine sleeps it (a coarse system
// timer makes it longer), measured at each login.
unsigned roundUs = 10000;
std::uint64_t bytesSeen = 0;
// The tail after the last line end as last seen, as its length and a hash: it may hold
// a password on its way back as echo.
constexpr std::uint32_t kEmptyTailHash = 2166136261u;
std::size_t tailLength = 0;
std::uint32_t tailHash = kEmptyTailHash;
Clock::time_point lastByte;

// Notes when the receive count last moved, as seen from here.
void Observe() {
    const std::uint64_t received = SerialPort.BytesReceived();
    if (received != bytesSeen) {
        bytesSeen = received;
        lastByte = Clock::now();
    }
}

// The listener puts a byte into the ring before it counts it, so a prompt may show
// whole while the count still stands at the byte before: a tail that changed is a
// byte just as new as a count that moved.
void ObserveTail(const char* tail) {
    std::uint32_t hash = kEmptyTailHash;
    std::size_t length = 0;
    for (; tail[length] != 0; ++length) hash = (hash ^ static_cast<unsigned char>(tail[length])) * 16777619u;
    if (length != tailLength || hash != tailHash) {
        tailLength = length;
        tailHash = hash;
        lastByte = Clock::now();
    }
}

unsigned MsSince(Clock::time_point then) {
    return static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - then).count());
}

// Milliseconds since the last byte arrived (or since the dialogue began).
unsigned QuietMs() {
    Observe();
    return MsSince(lastByte);
}

bool Ending() { return ControlBlock.quit.load() || SerialPort.LineLost(); }

void Format(char* out, std::size_t capacity, unsigned id, ...) {
    va_list args;
    va_start(args, id);
    FormatString(id, out, capacity, args);
    va_end(args);
}

void WipeEcho() {
    volatile char* secret = expectedEcho;
    for (std::size_t i = 0; i < sizeof expectedEcho; ++i) secret[i] = 0;
    echoDue = false;
    echoSecret = false;
}

// A password comes back as typed, masked ("********") or not at all, as consoles do;
// anything else after its prompt is not the line sent.
bool EchoMatches(const char* line) {
    if (std::strcmp(line, expectedEcho) == 0) return true;
    if (!echoSecret || std::strncmp(line, expectedEcho, echoPromptLength) != 0) return false;
    for (const char* c = line + echoPromptLength; *c != 0; ++c) {
        if (*c != '*') return false;
    }
    return true;
}

void MeasureRound() {
    const Clock::time_point before = Clock::now();
    SleepMs(10);
    const auto slept = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - before).count();
    // A tenth more than measured, however the machine slept this once; a round the
    // load stretched far is not the machine's own.
    roundUs = static_cast<unsigned>(std::min<long long>(std::max<long long>(slept, 10000) * 11 / 10, 20000));
}
}  // namespace

void ChooseFastDialogue(bool on) { chosen = on; }

void BeginDialogue() {
    fast = chosen.load();
    if (fast) MeasureRound();
    atPrompt = false;
    WipeEcho();
    bytesSeen = SerialPort.BytesReceived();
    tailLength = 0;
    tailHash = kEmptyTailHash;
    lastByte = Clock::now();
    lastWriteDone = lastByte;
}

bool FastDialogue() { return fast; }

bool FastDialogueChosen() { return chosen; }

void EndFastDialogue(unsigned reason) {
    if (!fast) return;
    fast = false;
    atPrompt = false;
    WipeEcho();
    char why[kStatusTextSize];
    LoadString(reason, why, sizeof why);
    SetStatusNote(220, why);
    char note[kStatusTextSize];
    Format(note, sizeof note, 220, why);
    LogNote(note);
}

bool PromptComplete(const char* tail) {
    const std::size_t length = std::strlen(tail);
    if (length < 2 || tail[length - 1] != ' ') return false;
    const char marker = tail[length - 2];
    switch (ClassifyLine(tail)) {
        case ReplyPrompt: return marker == '>';
        case ReplyLogin:
        case ReplyPassword:
        case ReplyEnterOldPassword:
        case ReplyEnterNewPassword:
        case ReplyReenterNewPassword: return marker == ':';
        default: return false;
    }
}

void WaitForConsole(unsigned ms) {
    if (!fast) {
        SleepMs(ms);
        return;
    }
    Observe();
    if (ms > 0) SerialPort.WaitForInput(bytesSeen, ms);
    Observe();
}

bool ConsoleWaits(unsigned* waitMs) {
    *waitMs = 10;
    char tail[kLineBufferSize];
    SerialPort.PeekTail(tail);
    ObserveTail(tail);
    if (!PromptComplete(tail)) return false;
    const unsigned quiet = QuietMs();
    if (quiet < kGuardGapMs) {
        *waitMs = kGuardGapMs - quiet;
        return false;
    }
    if (SerialPort.PendingLines() == 0 && !atPrompt) {
        atPrompt = true;
        CopyText(promptShown, sizeof promptShown, tail, sizeof promptShown - 1);
    }
    return true;
}

bool AwaitTurn() {
    const Clock::time_point start = Clock::now();
    // Lines the caller has yet to take, and the echo still to come: any line beyond
    // them is one nobody asked for, however the prompt was lost.
    const std::uint32_t expected = echoDue ? linesBeforeEcho + 1 : SerialPort.PendingLines();
    for (;;) {
        if (Ending()) return true;  // nothing to judge: the write finds the line as it is
        if (atPrompt) {
            // Since the console was seen waiting, nothing may have come.
            char tail[kLineBufferSize];
            SerialPort.PeekTail(tail);
            if (SerialPort.PendingLines() != 0 || std::strcmp(tail, promptShown) != 0) {
                EndFastDialogue(222);
                return false;
            }
        }
        unsigned waitMs = 10;
        // The prompt that counts comes after the echo of the last line written, which
        // nobody may have read yet (the oldest firmware's "cd /" before the next "cd").
        const bool echoed = !echoDue || SerialPort.PendingLines() > linesBeforeEcho;
        if (echoed && ConsoleWaits(&waitMs)) return true;
        if (QuietMs() >= kFastStallMs || MsSince(start) >= 1000) {
            EndFastDialogue(SerialPort.PendingLines() > expected ? 222 : 223);
            return false;
        }
        WaitForConsole(waitMs);
    }
}

void NoteWritten(const char* text, bool prompted, bool secret) {
    if (!fast) return;
    atPrompt = false;
    WipeEcho();
    if (!prompted) return;
    // What the line completes: the prompt it answers and its echo, as a line comes out
    // of the receive buffer (at most 99 characters).
    SerialPort.PeekTail(expectedEcho);
    std::size_t length = std::strlen(expectedEcho);
    echoPromptLength = length;
    echoSecret = secret;
    CopyText(expectedEcho + length, sizeof expectedEcho - length, text, sizeof expectedEcho);
    length = std::strlen(expectedEcho);
    if (length > 0 && expectedEcho[length - 1] == '\n') expectedEcho[length - 1] = 0;
    linesBeforeEcho = SerialPort.PendingLines();
    echoDue = true;
}

void NoteLineTaken(const char* line) {
    if (!fast) return;
    if (atPrompt) {
        EndFastDialogue(222);
        return;
    }
    if (!echoDue) return;
    if (linesBeforeEcho > 0) {
        --linesBeforeEcho;  // an answer to something earlier, the caller's to judge
        return;
    }
    const bool same = EchoMatches(line);
    WipeEcho();
    if (!same) EndFastDialogue(221);
}

bool EchoDue() { return echoDue; }

void NoteWriteDone() { lastWriteDone = Clock::now(); }

Clock::time_point ReplyDeadline(int waitRounds) {
    const auto rounds = static_cast<unsigned>(std::max(waitRounds, 0) + 1);
    const Clock::time_point pauseEnd = lastWriteDone + std::chrono::milliseconds(100);
    return std::max(Clock::now(), pauseEnd) + std::chrono::microseconds(std::uint64_t{rounds} * roundUs);
}
