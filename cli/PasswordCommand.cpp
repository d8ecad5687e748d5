// passwd: the controller's password dialogue, the new password from a file or the
// environment.
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/Run.h"
#include "console/Login.h"
#include "state/ControlBlock.h"
#include "state/SessionTexts.h"

// Fills the three session slots the dialogue reads, with the new password given twice as its
// confirmation, then runs the dialogue and turns its outcome into an exit code. The notices are
// taken before the quit check, so they reach the report even on an interrupt.
int PasswdCommand(Run& run, const std::u16string& current, const std::u16string& fresh) {
    SetSessionText(SlotCurrentPassword, current.c_str());
    SetSessionText(SlotNewPassword, fresh.c_str());
    SetSessionText(SlotNewPasswordAgain, fresh.c_str());
    run.report.Progress("changing the password");
    PasswordChange outcome = RunPasswordChange();
    std::string notices = run.TakeNotices();
    // A raised quit flag returns InterruptExitCode before the outcome is looked at, whatever the
    // dialogue ended with.
    if (ControlBlock.quit) return InterruptExitCode();
    switch (outcome) {
        case PasswordChange::Changed:
            run.report.Done(Text(185));
            return ExitOk;
        case PasswordChange::Refused:
            return run.Fail(ExitDifferent, notices);
        case PasswordChange::Unconfirmed:
            run.report.Notice(Text(189));
            return run.Fail(ExitSession, Text(151) + " - " + Text(189));
        // An unanswered dialogue falls through to the plain session failure below.
        case PasswordChange::Unanswered:
            break;
    }
    return run.Fail(ExitSession, Text(151));
}
