// set, and the controller's own start, stop and save.
#include "cli/Commands.h"
#include "cli/Names.h"
#include "cli/Run.h"
#include "state/ControlBlock.h"

int SetCommand(Run& run, const std::vector<std::pair<int, std::string>>& assignments) {
    for (const auto& [index, value] : assignments) {
        run.report.Progress("setting " + Label(index));
        if (int code = run.Access(index, value.c_str(), "refused"); code != ExitOk) return code;
    }
    return ExitOk;
}

int ControllerCommand(Run& run, CommandKind kind, unsigned done) {
    CommandOutcome outcome = RunCommand(kind, 0, &run.window, "", 0);
    std::string notices = run.TakeNotices();
    if (ControlBlock.connectionLost || ControlBlock.quit) return run.Lost();
    // Not even the echo came back: the unit may never have got the command.
    if (outcome == CommandOutcome::Unconfirmed) return run.Fail(ExitSession, Formatted(169, CommandText(kind)));
    if (outcome != CommandOutcome::Succeeded) {
        return run.Fail(ExitDifferent, Text(done + 1) + (notices.empty() ? "" : ": " + notices));
    }
    run.report.Done(Text(done));
    return ExitOk;
}
