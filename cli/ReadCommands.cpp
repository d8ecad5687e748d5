// ports, get and info: what the system has, and what the controller holds.
#include "cli/Commands.h"
#include "cli/Names.h"
#include "cli/Run.h"
#include "platform/SerialPorts.h"
#include "session/Connection.h"
#include "state/ControlBlock.h"
#include "state/ParameterTable.h"
#include "state/TextOps.h"

int PortsCommand(Run& run) {
    ScanPorts();
    for (int i = 0; i < ControlBlock.portCount; ++i) {
        unsigned n = static_cast<unsigned>(ControlBlock.portList[i]);
        run.report.Port("COM" + std::to_string(n), DescribeComPort(n));
    }
    return ExitOk;
}

int GetCommand(Run& run) {
    if (run.options.arguments.empty()) {
        int code = run.ReadOut();
        for (int n = 0; code == ExitOk && n < kReadOutCount; ++n) {
            run.report.Value(Label(ReadOutIndex(n)), Stored(ReadOutIndex(n)));
        }
        return code;
    }
    for (const std::string& name : run.options.arguments) {
        if (int code = run.Access(ParameterByName(name), "", "not read"); code != ExitOk) return code;
    }
    return ExitOk;
}

int InfoCommand(Run& run) {
    run.report.Field("firmware", Latin1ToUtf8(InfoLine().c_str()));
    for (int index : {ParamTemperature, ParamSupplyVoltage, ParamError}) {
        RunCommand(CommandParameter, index, &run.window, "", 100);
        run.TakeNotices();
        if (ControlBlock.connectionLost || ControlBlock.quit) return run.Lost();
        run.report.Value(Label(index), Stored(index));
    }
    return ExitOk;
}
