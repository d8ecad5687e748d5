/*
 * Runs one exchange with the controller's console. RunCommand builds the command line and sends
 * it, then FollowReply reads and classifies reply lines until one settles the attempt as success,
 * error or retry. Up to four attempts are made, each clearing the pending notice first, so only
 * the last attempt's complaints remain. In ControlBlock, firmwareCode (set from a Ver reply)
 * chooses path or cd addressing for every later parameter access, while connectionLost and quit
 * end an exchange early.
 */
#include "console/Commands.h"

#include <cstring>

#include "console/Pacing.h"
#include "console/ReplyReader.h"
#include "platform/MessageSink.h"
#include "platform/Threading.h"
#include "serial/SerialReadln.h"
#include "state/ConsoleLine.h"
#include "state/ControlBlock.h"
#include "state/ParameterTable.h"
#include "state/PendingNotice.h"
#include "state/SessionTexts.h"
#include "state/TextOps.h"

// A Ver reply equal to entry i sets firmwareCode to i + 1; code 1 selects the cd form of parameter
// access.
const char* const kKnownFirmwareLines[3] = {
    "Firmware-Version ZL-500-40K 1.01",
    "Firmware-Version ZL-500-40K 1.02",
    "Firmware-Version ZL-500-40K 1.10",
};

namespace {
constexpr int kMaxAttempts = 4;
// Lines that merely continue an answer (echo, chatter); a controller that never stops
// talking would otherwise hold the exchange forever.
constexpr int kMaxLinesPerAttempt = 50;

// Indexed by CommandKind; the empty first entry is CommandParameter, whose line is built from the
// parameter name instead.
const char* const kCommandTexts[] = {"", "Ver", "Stop", "Start", "Save", "FactorySettings"};

// RunCommand counts an attempt a success only with success set and neither error nor retry.
struct Attempt {
    bool success = false;
    bool error = false;
    bool retry = false;
    bool echoed = false;  // a line holding the command came back
};

// Takes up to 10 further lines of a controller message into the notice.
void Drain(Attempt& attempt) {
    attempt.error = true;
    AppendNoticeLine();
    if (FastDialogue()) {
        // The message ends where the console shows its prompt.
        for (int lines = 0; lines < 10 && ReadMessageLine(); ++lines) AppendNoticeLine();
        if (FastDialogue()) return;
    }
    // A round that reads a line adds one to the counter and a silent round adds two. The slow loop
    // therefore runs between five rounds (all silent) and ten (all lines), about 10 ms apart.
    int counter = 0;
    while (counter < 10) {
        ++counter;
        if (ReadConsoleLine() != 0) {
            AppendNoticeLine();
        } else {
            ++counter;
        }
        SleepMs(10);
    }
}

// The line of a parameter access, cut to 99 characters; false when the whole line and
// its line end do not fit into 99 (SendCommand would send a cut line without its end).
bool BuildParameterLine(char* line, int index, const char* value, std::size_t valueLength,
                        bool withPath) {
    line[0] = 0;
    if (withPath) {
        AppendText(line, "/", 1);
        AppendText(line, ParameterDirectoryName(index), kValueSize);
        AppendText(line, "/", 1);
    }
    AppendText(line, kParameterNames[index], kValueSize);
    AppendText(line, " ", 1);
    AppendText(line, value, valueLength);
    // Example: with valueLength 3 and value "1234", strnlen returns 4 > 3 and the call fails. The
    // 99 limit keeps room for the terminator in the 100-byte line buffer.
    return strnlen(value, valueLength + 1) <= valueLength && std::strlen(line) + std::strlen(LineEnd) <= 99;
}

void StoreFirmwareLine() {
    // The reply is kept as the info text whatever it says; only an exact match with a known line
    // gives a non-zero code, and any other line adds string 136 to the notice.
    SetSessionTextFromLine(SlotInfoLine);
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::strcmp(ConsoleLine, kKnownFirmwareLines[i]) == 0) code = i + 1;
    }
    ControlBlock.firmwareCode = code;
    if (code == 0) AppendNotice(136);
}

// Follows the reply to one sent command line.
void FollowReply(CommandKind kind, int index, const char* value, Attempt& attempt) {
    const bool parameter = kind == CommandParameter;
    const char* name = parameter ? kParameterNames[index] : kCommandTexts[kind];
    // For a parameter the line must hold both the name and the value sent, so a reply about
    // another parameter does not count.
    auto holdsCommand = [&] {
        if (!std::strstr(ConsoleLine, name)) return false;
        return !parameter || std::strstr(ConsoleLine, value) != nullptr;
    };
    // Start, Save and FactorySettings wait 300 rounds per line instead of 100, after a 100 ms
    // pause unless the dialogue is fast.
    const bool slowReply = kind >= CommandStart;
    for (int lines = 0; lines < kMaxLinesPerAttempt && !ControlBlock.quit; ++lines) {
        if (slowReply && !FastDialogue()) SleepMs(100);
        ReplyCode code = ClassifyReply(slowReply ? 300 : 100);
        switch (code) {
            case ReplyLogin:
            case ReplyPassword:
                ControlBlock.connectionLost = true;
                return;
            case ReplyFirmwareVersion:
                if (kind == CommandVer) {
                    StoreFirmwareLine();
                    attempt.success = true;
                } else {
                    attempt.error = true;
                }
                return;
            case ReplyPrompt:
                if (!holdsCommand()) {
                    attempt.retry = true;
                    return;
                }
                attempt.echoed = true;
                break;  // the echo of what was sent: the answer follows
            case ReplyValue:
                if (!parameter) {
                    Drain(attempt);
                } else if (holdsCommand()) {
                    if (ParseValueLine(index)) {
                        attempt.success = true;
                    } else {
                        attempt.error = true;
                    }
                } else {
                    attempt.retry = true;
                }
                return;
            case ReplyReboot:
                AppendNotice(137);
                ControlBlock.connectionLost = true;
                return;
            case ReplyOther:
                if (holdsCommand()) {
                    attempt.echoed = true;
                    break;
                }
                if (parameter) {
                    Drain(attempt);
                } else {
                    attempt.retry = true;
                }
                return;
            case ReplyNone:
                // Silence means success for Stop, Start and Save; FactorySettings and the rest
                // retry on silence.
                if (kind == CommandStop || kind == CommandStart || kind == CommandSave) {
                    attempt.success = true;
                } else {
                    attempt.retry = true;
                }
                return;
            default:
                // Codes 15 to 23 are the controller's complaints, which Drain copies into the
                // notice; codes 5 to 14 are entries, help, listings and password dialogue.
                if (code >= ReplyValueNotAccepted && code <= ReplyErrorOpening) {
                    Drain(attempt);
                } else {
                    attempt.error = true;  // listings, help and password prompts
                }
                return;
        }
        if (ControlBlock.connectionLost) return;
    }
    attempt.retry = true;
}
}  // namespace

CommandOutcome RunCommand(CommandKind kind, int index, MessageSink* window, const char* value,
                          std::size_t valueLength) {
    // Guards the table lookups below: an unknown kind or an out-of-range index returns before
    // anything is sent or posted.
    if (kind < CommandParameter || kind > CommandFactorySettings) return CommandOutcome::Unanswered;
    if (kind == CommandParameter && (index < 0 || index >= kParameterCount)) return CommandOutcome::Unanswered;
    char line[100];
    // The oldest firmware knows no paths: it is sent the bare name after a "cd".
    const bool changeDirectory = kind == CommandParameter && ControlBlock.firmwareCode == 1;
    if (kind == CommandParameter) {
        if (!BuildParameterLine(line, index, value, valueLength, !changeDirectory)) {
            AppendNotice(157);
            window->Post(MsgRefreshParameter, static_cast<std::uintptr_t>(index), 0);
            window->Post(MsgFocusParameter, static_cast<std::uintptr_t>(index), 0);
            return CommandOutcome::TooLong;
        }
    } else {
        CopyText(line, sizeof line, kCommandTexts[kind], 99);
    }

    Attempt attempt;
    for (int retries = 0;; ++retries) {
        ClearNotice();
        attempt = Attempt{};
        // The cd is sent again on every attempt, because the controller is returned to the root
        // only after the loop.
        if (changeDirectory) {
            char cd[100] = "cd /";
            AppendText(cd, ParameterDirectoryName(index), kValueSize);
            AppendText(cd, LineEnd, 1);
            WriteToConsole(cd);
        }
        if (!SendCommand(line)) {
            ControlBlock.connectionLost = true;
            break;
        }
        FollowReply(kind, index, value, attempt);
        if (!DiscardConsoleInput()) {
            ControlBlock.connectionLost = true;  // the console never fell quiet
            break;
        }
        // The loop ends on a failed send, a console that keeps talking, an attempt needing no
        // retry, the fourth attempt, or a quit request.
        if (!attempt.retry || retries >= kMaxAttempts - 1 || ControlBlock.quit) break;
    }

    bool succeeded = attempt.success && !attempt.error && !attempt.retry &&
                     !ControlBlock.connectionLost;
    if (kind == CommandParameter) {
        window->Post(MsgRefreshParameter, static_cast<std::uintptr_t>(index), 0);
        if (!succeeded) window->Post(MsgFocusParameter, static_cast<std::uintptr_t>(index), 0);
    }
    // With firmware 1 the controller is sent back to the root after every command kind, even when
    // the line was lost.
    if (ControlBlock.firmwareCode == 1) WriteToConsole("cd /\n");
    // Example: a Stop met only by silence has success set but echoed clear, so it is Unconfirmed;
    // a Stop whose echo came back first is Succeeded.
    if (succeeded) return attempt.echoed || kind == CommandVer || kind == CommandParameter
                              ? CommandOutcome::Succeeded
                              : CommandOutcome::Unconfirmed;
    // Exhausted retries leave success and error clear, giving Unanswered; a lost line turns even a
    // complaint into Unanswered.
    return attempt.error && !ControlBlock.connectionLost ? CommandOutcome::Refused : CommandOutcome::Unanswered;
}

const char* CommandText(CommandKind kind) {
    // Empty for CommandParameter and for any value outside the enum.
    return kind > CommandParameter && kind <= CommandFactorySettings ? kCommandTexts[kind] : "";
}

bool FitsCommandLine(int index, const char* value) {
    if (index < 0 || index >= kParameterCount) return false;
    char line[100];
    // Uses the path form unless firmwareCode is 1, as RunCommand does, and allows a value of up to
    // kValueSize characters.
    return BuildParameterLine(line, index, value, kValueSize, ControlBlock.firmwareCode != 1);
}

bool ExecuteCommand(CommandKind kind, int index, MessageSink* window, const char* value,
                    std::size_t valueLength) {
    CommandOutcome outcome = RunCommand(kind, index, window, value, valueLength);
    return outcome == CommandOutcome::Succeeded || outcome == CommandOutcome::Unconfirmed;
}
