// show, dump, load and diff: parameter files, checked as the desktop program's Open
// checks them before anything is sent.
#include <set>

#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/Names.h"
#include "cli/Run.h"
#include "configfile/ConfigFile.h"
#include "session/Connection.h"
#include "state/ControlBlock.h"
#include "state/PendingNotice.h"
#include "state/TextOps.h"

namespace {
// The file's values as the reader checks them, beside the controller's.
class Collected : public FileValueTarget {
public:
    CommandOutcome Take(int index, const char* value) override {
        values[index] = value;
        present.insert(index);
        return CommandOutcome::Succeeded;
    }
    std::string values[kParameterCount];
    std::set<int> present;
};
}  // namespace

int ShowCommand(Run& run) {
    CheckedFile file;
    if (int code = run.CheckFile(&file); code != ExitOk) return code;
    run.report.Field("file", run.options.arguments[0]);
    // A checked file's values, without a port.
    for (int n = 0; n < kFileValueCount; ++n) {
        if (file.present[n]) run.report.Value(Label(FileValueIndex(n)), Latin1ToUtf8(file.values[n]));
    }
    return ExitOk;
}

int DumpCommand(Run& run) {
    int code = run.ReadOut();
    if (code != ExitOk) return code;
    run.report.Field("file", run.options.arguments[0]);
    for (int n = 0; n < kReadOutCount; ++n) run.report.Value(Label(ReadOutIndex(n)), Stored(ReadOutIndex(n)));
    if (!WriteConfigFile()) return run.Fail(ExitFile, run.options.arguments[0] + ": " + run.TakeNotices());
    return ExitOk;
}

int LoadCommand(Run& run) {
    const std::string& name = run.options.arguments[0];
    run.report.Field("file", name);
    run.report.Progress("loading " + name);
    LoadMessages messages;
    // A file refused now (changed since it was checked) sent nothing: no Save either.
    const bool passed = LoadParameterFile(&run.window, &messages);
    const bool lost = ControlBlock.connectionLost || ControlBlock.quit;
    const CommandOutcome save =
        passed && !lost ? RunCommand(CommandSave, 0, &run.window, "", 0) : CommandOutcome::Unanswered;
    // Each value not taken is named once, with why; the reader's other messages are
    // notices.
    for (int i = 0; i < messages.count; ++i) {
        const LoadMessages::Line& line = messages.lines[i];
        if (line.name) {
            run.report.Refused(line.name, Formatted(line.id, line.name));
        } else {
            AppendNotice(line.id);
        }
    }
    std::string notices = run.TakeNotices();
    run.report.Number("sent", messages.sent);
    run.report.Number("taken", messages.taken);
    if (!messages.accepted) return run.Fail(ExitFile, name + ": " + notices);
    // The values are the unit's only once it saved them.
    run.report.Flag("saved", save == CommandOutcome::Succeeded);
    if (lost || ControlBlock.connectionLost || ControlBlock.quit) {
        if (ControlBlock.quit) return InterruptExitCode();
        return run.Fail(ExitSession, Text(151) + " - " + std::to_string(messages.taken) + " of " +
                                         std::to_string(messages.present) + " values taken");
    }
    if (save != CommandOutcome::Succeeded) {
        // The controller's complaint is its own line; this one says what it means.
        const bool refused = save == CommandOutcome::Refused;
        return run.Fail(refused ? ExitDifferent : ExitSession,
                        Printed(refused ? 196 : 197, name.c_str(), messages.taken, messages.present));
    }
    if (messages.refused > 0) return run.Fail(ExitDifferent, std::to_string(messages.refused) + " values refused");
    if (messages.unanswered > 0) {
        return run.Fail(ExitDifferent, std::to_string(messages.unanswered) + " values not answered");
    }
    return ExitOk;
}

int DiffCommand(Run& run) {
    int code = run.ReadOut();
    if (code != ExitOk) return code;
    run.report.Field("file", run.options.arguments[0]);
    Collected file;
    LoadMessages messages;
    ReadConfigPath(fileChooser.path, file, &messages);
    // Checked before the port was opened; changed since, it is refused now.
    if (!messages.accepted) {
        AppendLoadMessages(messages);
        return run.Fail(ExitFile, run.options.arguments[0] + ": " + run.TakeNotices());
    }
    int differences = 0;
    for (int n = 0; n < kFileValueCount; ++n) {
        int index = FileValueIndex(n);
        if (!file.present.count(index)) continue;
        std::string controller = Stored(index);
        if (file.values[index] == controller) continue;
        run.report.Difference(Label(index), Latin1ToUtf8(file.values[index].c_str()), controller);
        ++differences;
    }
    return differences == 0 ? ExitOk : ExitDifferent;
}
