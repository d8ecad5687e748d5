// zl-cli: the ZL-500-40K controller from a script or a production line. It speaks to
// the controller through the same core as the desktop program (the same port
// handling, login, command driver, firmware check and parameter files); where that
// posts to a window, this program's sink ignores the posts and it reads the notices
// itself. One command a run; see kCliUsage. This file only dispatches: what is checked
// before the port opens, which command runs, and how the run ends.
#include <string>
#include <utility>
#include <vector>

#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/Names.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "cli/Report.h"
#include "cli/Run.h"
#include "cli/SystemText.h"
#include "cli/Terminal.h"
#include "cli/Traffic.h"
#include "configfile/ConfigFile.h"
#include "platform/SafeFile.h"
#include "serial/SerialReadln.h"
#include "state/ControlBlock.h"
#include "state/SessionTexts.h"
#include "state/TextOps.h"

namespace {
// Why output was lost; empty when its reader just went away (nothing worth saying).
std::string LossReason(const OutputLoss& loss) {
    if (loss.closedPipe) return "";
    // A log too large for the file system is no parameter file.
    const std::string why = loss.error == kErrorFileTooLarge ? "file too large" : Reason(loss.error);
    return loss.stream + ": " + why;
}

// Everything a command needs that can be refused before the port opens: passwords,
// names, values, files. A refused one sends nothing, not even the login.
struct Prepared {
    std::string password;
    std::u16string newPassword;
    std::vector<std::pair<int, std::string>> assignments;
};

int Prepare(Run& run, Prepared* prepared) {
    const Options& options = run.options;
    const std::string& c = options.command;
    std::string error;
    if (!SecretFrom(options.passwordFile, options.passwordEnv, "ta-vimek", &prepared->password, &error)) {
        return run.Fail(ExitUsage, error);
    }
    if (c == "passwd") {
        std::string fresh;
        if (!SecretFrom(options.newPasswordFile, options.newPasswordEnv, nullptr, &fresh, &error)) {
            return run.Fail(ExitUsage, "the new password: " + error + " (--new-password-file or --new-password-env)");
        }
        prepared->newPassword = Wide(fresh);
        // An empty file line or variable would leave the unit without a password.
        if (CheckNewPassword(prepared->newPassword.c_str())) {
            return run.Fail(ExitUsage, "the new password is empty or blank (--new-password-file or --new-password-env)");
        }
    }
    if (c == "set" && !ParseAssignments(options.arguments, &prepared->assignments, &error)) {
        return run.Fail(ExitUsage, error);
    }
    for (const std::string& name : c == "get" ? options.arguments : std::vector<std::string>()) {
        if (ParameterByName(name) < 0) return run.Fail(ExitUsage, NoSuchParameter(name, false));
    }
    if (c == "dump" || c == "load" || c == "diff") {
        std::string path;
        if (int code = run.FilePath(c == "dump" ? 143 : 147, &path); code != ExitOk) return code;
        CopyText(fileChooser.path, kFilePathSize, path.c_str(), kFilePathSize - 1);
    }
    // A file that will be refused sends nothing; a dump must have somewhere to go.
    if (c == "load" || c == "diff") {
        CheckedFile file;
        if (int code = run.CheckFile(&file); code != ExitOk) return code;
    }
    if (c == "dump") {
        if (ErrorCode e = CheckWritableFile(fileChooser.path)) {
            return run.Fail(ExitFile, options.arguments[0] + ": " + Text(143) + " - " + Reason(e));
        }
    }
    return ExitOk;
}

int Dispatch(Run& run, const Prepared& prepared) {
    const std::string& c = run.options.command;
    if (c == "get") return GetCommand(run);
    if (c == "info") return InfoCommand(run);
    if (c == "set") return SetCommand(run, prepared.assignments);
    if (c == "start") return ControllerCommand(run, CommandStart, 173);
    if (c == "stop") return ControllerCommand(run, CommandStop, 175);
    if (c == "save") return ControllerCommand(run, CommandSave, 177);
    if (c == "dump") return DumpCommand(run);
    if (c == "load") return LoadCommand(run);
    if (c == "diff") return DiffCommand(run);
    if (c == "passwd") return PasswdCommand(run, Wide(prepared.password), prepared.newPassword);
    if (c == "monitor") return MonitorCommand(run);
    return ExitUsage;  // the options know no other command
}

int RunCommandLine(Run& run) {
    const std::string& c = run.options.command;
    if (c == "ports") return PortsCommand(run);
    if (c == "show") return ShowCommand(run);
    Prepared prepared;
    if (int code = Prepare(run, &prepared); code != ExitOk) return code;
    int code = run.Open(prepared.password);
    if (code == ExitOk) code = Dispatch(run, prepared);
    SerialPort.Close();
    run.traffic.Drain();
    // Output lost ended the run: its code, not the interrupt's that it raised.
    if (const OutputLoss* loss = LostOutput(); loss && !loss->afterInterrupt) {
        return run.Fail(OutputLostCode(), LossReason(*loss));
    }
    return ControlBlock.quit ? run.Fail(InterruptExitCode(), "interrupted") : code;
}

// The exit code once standard output is closed (a full disk may show only then).
// Output lost after the run turns its result (0, or 1 for a difference or a refusal,
// told in that output) into a failure; a run that failed already keeps its code.
int Ended(int code, bool lostInRun) {
    StandardOutput().Close();
    const OutputLoss* loss = LostOutput();
    if (!loss || lostInRun) return code;
    if (!loss->closedPipe) PrintError("zl-cli: " + LossReason(*loss));
    return code == ExitOk || code == ExitDifferent ? OutputLostCode() : code;
}
}  // namespace

int main(int argc, char** argv) {
    IgnoreClosedPipeSignal();
    IgnoreFileSizeSignal();
    // UTF-8 from here on, whatever the system handed over.
    std::vector<std::string> arguments = ProgramArguments(argc, argv);
    std::vector<char*> utf8Argv;
    for (std::string& argument : arguments) utf8Argv.push_back(argument.data());
    utf8Argv.push_back(nullptr);
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
        if (IsHelpOption(arguments[i])) {
            StandardOutput().Write(kCliUsage);
            return Ended(ExitOk, false);
        }
        if (arguments[i] == "--version") {
            StandardOutput().Write("zl-cli " + Text(112) + "\n");
            return Ended(ExitOk, false);
        }
    }
    Options options;
    std::string error;
    if (!ParseOptions(static_cast<int>(arguments.size()), utf8Argv.data(), &options, &error)) {
        PrintError("zl-cli: " + error + " (see zl-cli --help)");
        return ExitUsage;
    }
    // Before any thread starts, so that every thread leaves the signals to the watcher.
    InterruptWatch interrupts;

    FillFileChooser();
    Report report(options.command, options.json, options.quiet);
    TrafficFile traffic;
    if (!options.logFile.empty()) {
        if (ErrorCode e = traffic.Open(options.logFile)) {
            PrintError("zl-cli: " + options.logFile + ": cannot write the log: " + Reason(e));
            return ExitUsage;
        }
    }
    Run run(options, report, traffic);
    const int code = RunCommandLine(run);
    const bool lostInRun = LostOutput() != nullptr;
    report.Print();
    traffic.Close();
    return Ended(code, lostInRun);
}
