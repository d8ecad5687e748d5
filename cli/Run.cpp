/*
 * Holds the helpers the commands share and the steps of a Run's session. The helpers give resource
 * texts and formatted texts, and a parameter's stored value as UTF-8. Open fills the session texts
 * for user, password and port, connects, logs in, and checks the firmware unless the command reads
 * everything. ReadOut, Access and CheckFile each do one job after that. Each step drains the
 * controller's pending notice through TakeNotices and checks ControlBlock.quit and connectionLost,
 * so that an interrupt or a lost link ends the run through Lost. Fail keeps the message in the
 * report and returns the exit code.
 */
#include "cli/Run.h"

#include <cstdarg>

#include "cli/Interrupt.h"
#include "cli/Names.h"
#include "cli/SystemText.h"
#include "configfile/ConfigFile.h"
#include "platform/DeviceNames.h"
#include "console/Commands.h"
#include "console/Login.h"
#include "console/Pacing.h"
#include "platform/SafeFile.h"
#include "resources/StringTable.h"
#include "session/Connection.h"
#include "state/ControlBlock.h"
#include "state/ParameterTable.h"
#include "state/PendingNotice.h"
#include "state/SessionTexts.h"
#include "state/StatusLine.h"
#include "state/TextOps.h"

std::string Text(unsigned id) {
    char text[2000];
    LoadString(id, text, sizeof text);
    return text;
}

// Only the first "%s" is replaced; a text without one comes back unchanged.
std::string Formatted(unsigned id, const char* argument) {
    std::string format = Text(id);
    std::size_t at = format.find("%s");
    return at == std::string::npos ? format : format.replace(at, 2, argument);
}

std::string Printed(unsigned id, ...) {
    char text[2000];  // a path of up to 999 bytes and the text around it
    va_list args;
    va_start(args, id);
    FormatString(id, text, sizeof text, args);
    va_end(args);
    return text;
}

// The labels of the unread values, in read-out order and separated by ", ". The result is empty
// when everything was read, and callers test for that.
std::string NotReadNames(const ReadOutMarks& marks) {
    std::string names;
    for (int n = 0; n < kReadOutCount; ++n) {
        if (!marks.read[n]) names += (names.empty() ? "" : ", ") + Label(ReadOutIndex(n));
    }
    return names;
}

// The text kept in state for the parameter, not a new reading, converted from Latin-1 to UTF-8.
std::string Stored(int index) {
    char value[kValueSize];
    GetParameterText(index, value);
    return Latin1ToUtf8(value);
}

std::string InfoLine() {
    char line[kSessionTextSize];
    GetSessionTextNarrow(SlotInfoLine, line);
    return line;
}

// The three not-found codes share one text; any code not listed is shown by its number.
std::string Reason(ErrorCode e) {
    switch (e) {
        case kErrorFileNotFound:
        case kErrorPathNotFound:
        case kErrorDirectory: return "no such file or directory";
        case kErrorAccessDenied: return "permission denied";
        case kErrorWriteProtect: return "read-only file system";
        case kErrorFileTooLarge: return "too large for a parameter file";
        case kErrorDiskFull: return "no space left on the device";
        case kErrorIoDevice: return "input/output error";
        case kErrorInvalidHandle: return "not open";
        case kErrorInvalidName: return "the name has characters this system's code page cannot hold";
        default: return "system error " + std::to_string(e);
    }
}

// text.size() + 1 units are enough, because UTF-8 never needs more UTF-16 units than it has bytes.
// The string is then cut at the terminator WidenUtf8 wrote.
std::u16string Wide(const std::string& text) {
    std::u16string wide(text.size() + 1, u'\0');
    WidenUtf8(&wide[0], wide.size(), text.c_str());
    wide.resize(WideLength(wide.c_str()));
    return wide;
}

int Run::Fail(int code, const std::string& message) {
    report.Error(message);
    return code;
}

// Copies the notice, then clears it, so each notice is reported once. The lines are split at
// newlines and empty ones dropped. ASCII is kept as it is, units up to 0xFF are read as Latin-1,
// and anything above becomes '?'. For "A\n\nB", the report gets "A" and "B", and "A - B" is
// returned.
std::string Run::TakeNotices() {
    char16_t text[kNoticeSize];
    CopyPendingNotice(text);
    ClearNotice();
    std::string all, line;
    for (const char16_t* c = text;; ++c) {
        if (*c == u'\n' || *c == 0) {
            if (!line.empty()) {
                report.Notice(line);
                all += (all.empty() ? "" : " - ") + line;
            }
            line.clear();
            if (*c == 0) break;
        } else if (*c < 0x80) {
            line += static_cast<char>(*c);
        } else {
            char narrow[2] = {static_cast<char>(*c <= 0xFF ? *c : '?'), 0};
            line += Latin1ToUtf8(narrow);
        }
    }
    // The fast dialogue turned off: said once, beside the notices.
    char note[kStatusTextSize];
    if (TakeStatusNote(note)) report.WeightyNotice(note);
    traffic.Drain();
    return all;
}

// A raised quit, from an interrupt or a lost output, returns InterruptExitCode. Otherwise the run
// fails with ExitSession, and the notices come ahead of the lost-session text.
int Run::Lost() {
    std::string notices = TakeNotices();
    if (ControlBlock.quit) return InterruptExitCode();
    return Fail(ExitSession, notices.empty() ? Text(151) : notices + " - " + Text(151));
}

// These commands skip the firmware check in Open: their read-out reports a refused firmware
// itself, through ReadOut.
bool Run::ReadsEverything() const {
    const std::string& c = options.command;
    return (c == "get" && options.arguments.empty()) || c == "dump" || c == "diff";
}

int Run::Open(const std::string& password) {
    SetSessionText(SlotUserName, Wide(options.user).c_str());
    SetSessionText(SlotPassword, Wide(password).c_str());
    // "com3" and "COM3:" name COM3, and are shown so.
    const std::u16string port = CanonicalPortName(Wide(options.port).c_str());
    SetSessionText(SlotPortName, port.c_str());
    ControlBlock.baud = 19200;
    ChooseFastDialogue(options.fast);
    report.Progress("opening " + Utf8Of(port.c_str()));
    // A port that will not open fails with ExitPort, and the notices are its message.
    if (!ConnectPort()) return Fail(ExitPort, TakeNotices());
    report.Progress("logging in");
    if (!Login()) {
        NoteSilentController();
        std::string notices = TakeNotices();
        // The notices are taken before the quit test, so a Ctrl+C during login still reports them.
        return ControlBlock.quit ? InterruptExitCode() : Fail(ExitSession, "login failed: " + notices);
    }
    if (ReadsEverything()) return ExitOk;
    report.Progress("asking for the firmware version");
    if (!CheckFirmware(&window)) return FirmwareRefused();
    TakeNotices();
    // Raised after the last exchange (a failed log write): no command starts.
    return ControlBlock.quit ? Lost() : ExitOk;
}

int Run::FirmwareRefused() {
    // A lost link or a raised quit is tested first, so that neither is reported as an unsupported
    // firmware. The firmware field is added only when the info line holds "Firmware-Version".
    if (ControlBlock.connectionLost || ControlBlock.quit) return Lost();
    // A firmware this program does not support: the line it gave, for the report.
    const std::string line = InfoLine();
    if (line.find("Firmware-Version") != std::string::npos) report.Field("firmware", Latin1ToUtf8(line.c_str()));
    return Fail(ExitSession, TakeNotices());
}

// A caller that passes marks reports the unread values itself, as GetCommand does; only the
// function's own marks can produce the "not read" failure here.
int Run::ReadOut(ReadOutMarks* marks) {
    report.Progress("reading " + std::to_string(kReadOutCount) + " values");
    ReadOutMarks own;
    if (!ReadAllParameters(&window, marks ? marks : &own)) {
        // A firmwareCode of 0 after a failed read-out means the firmware was not accepted; any
        // other failure counts as a lost session.
        return ControlBlock.firmwareCode == 0 ? FirmwareRefused() : Lost();
    }
    TakeNotices();
    if (ControlBlock.quit) return Lost();
    const std::string notRead = marks ? "" : NotReadNames(own);
    if (notRead.empty()) return ExitOk;
    // diff's 1 is a difference; a unit that did not answer was not compared.
    return Fail(options.command == "diff" ? ExitSession : ExitDifferent, notRead + " not read");
}

// An empty value asks for a read, and anything else is a set. A failure reports the label as not
// read or refused, then fails with ExitDifferent, for example "<label> not read: <notices>".
int Run::Access(int index, const char* value, const char* failed) {
    CommandOutcome outcome = RunCommand(CommandParameter, index, &window, value, 100);
    std::string notices = TakeNotices();
    if (ControlBlock.connectionLost || ControlBlock.quit) return Lost();
    if (outcome != CommandOutcome::Succeeded) {
        // A read that failed leaves the value held before: no reading, marked so.
        if (*value == 0) {
            report.NotRead(Label(index));
        } else {
            report.Refused(Label(index));
        }
        return Fail(ExitDifferent, Label(index) + " " + failed + (notices.empty() ? "" : ": " + notices));
    }
    report.Value(Label(index), Stored(index));
    return ExitOk;
}

// Uses the first argument, so the caller must make sure there is one. The path must stay below
// kFilePathSize bytes, or the run fails with ExitFile.
int Run::FilePath(unsigned failure, std::string* path) {
    const std::string& name = options.arguments[0];
    if (!FileSystemPath(name, path)) return Fail(ExitFile, name + ": " + Text(failure) + " - " + Reason(kErrorInvalidName));
    if (path->size() >= kFilePathSize) return Fail(ExitFile, name + ": " + Text(failure) + " - " + Text(161));
    return ExitOk;
}

int Run::CheckFile(CheckedFile* file) {
    // The file's name heads a command's output once there is something to follow it.
    const std::string& name = options.arguments[0];
    std::string path;
    if (int code = FilePath(147, &path); code != ExitOk) return code;
    std::string contents;
    // Reads at most kMaxConfigFileSize bytes of a regular file; any error is named through Reason.
    if (ErrorCode e = ReadRegularFile(path.c_str(), kMaxConfigFileSize, &contents)) {
        return Fail(ExitFile, name + ": " + Text(147) + " - " + Reason(e));
    }
    LoadMessages messages;
    if (CheckConfigText(contents.data(), contents.size(), file, &messages)) {
        // What a file that passed still says (a missing Program group) is said by the
        // command that uses it; show has nothing else to say it.
        if (options.command == "show") AppendLoadMessages(messages);
        // TakeNotices hands each queued line to the report, so a file that passed still has its
        // remaining notices reported.
        TakeNotices();
        return ExitOk;
    }
    AppendLoadMessages(messages);
    // The file's check messages are appended as notices and then taken at once, so the failure
    // reads "<name>: " followed by them joined.
    return Fail(ExitFile, name + ": " + TakeNotices());
}
