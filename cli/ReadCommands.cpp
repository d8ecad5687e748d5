// ports, get and info: what the system has, and what the controller holds.
#include "cli/Commands.h"
#include "cli/Names.h"
#include "cli/Run.h"
#include "platform/SerialPorts.h"
#include "session/Connection.h"
#include "state/ControlBlock.h"
#include "state/ParameterTable.h"
#include "state/TextOps.h"

// Rescans the system's serial ports, then reports each number in ControlBlock.portList as "COM"
// plus that number, beside the description DescribeComPort gives for it.
int PortsCommand(Run& run) {
    ScanPorts();
    for (int i = 0; i < ControlBlock.portCount; ++i) {
        unsigned n = static_cast<unsigned>(ControlBlock.portList[i]);
        run.report.Port("COM" + std::to_string(n), DescribeComPort(n));
    }
    return ExitOk;
}

int GetCommand(Run& run) {
    // With no names, every value is read at once and each is reported as read or not read, in
    // read-out order. Any unread value fails the run with ExitDifferent, and the message lists the
    // unread values.
    if (run.options.arguments.empty()) {
        ReadOutMarks marks;
        if (int code = run.ReadOut(&marks); code != ExitOk) return code;
        for (int n = 0; n < kReadOutCount; ++n) {
            const int index = ReadOutIndex(n);
            if (marks.read[n]) {
                run.report.Value(Label(index), Stored(index));
            } else {
                run.report.NotRead(Label(index));
            }
        }
        const std::string notRead = NotReadNames(marks);
        return notRead.empty() ? ExitOk : run.Fail(ExitDifferent, notRead + " not read");
    }
    // With names, each is read in turn through Access with an empty value, which means a read. The
    // first name that fails ends the run with its code, so later names are not read.
    for (const std::string& name : run.options.arguments) {
        if (int code = run.Access(ParameterByName(name), "", "not read"); code != ExitOk) return code;
    }
    return ExitOk;
}

// Reports the session's info line as the firmware field, then asks for three values one by one.
int InfoCommand(Run& run) {
    run.report.Field("firmware", Latin1ToUtf8(InfoLine().c_str()));
    std::string notRead;
    // Unlike GetCommand, a value that fails here does not stop the loop: all three are tried and
    // the unread ones are joined into one failure. Only a lost connection or a raised quit ends
    // the run early.
    for (int index : {ParamTemperature, ParamSupplyVoltage, ParamError}) {
        const CommandOutcome outcome = RunCommand(CommandParameter, index, &run.window, "", 100);
        run.TakeNotices();
        if (ControlBlock.connectionLost || ControlBlock.quit) return run.Lost();
        if (outcome == CommandOutcome::Succeeded) {
            run.report.Value(Label(index), Stored(index));
        } else {
            run.report.NotRead(Label(index));
            notRead += (notRead.empty() ? "" : ", ") + Label(index);
        }
    }
    return notRead.empty() ? ExitOk : run.Fail(ExitDifferent, notRead + " not read");
}
