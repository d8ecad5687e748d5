#pragma once
// zl-cli's commands, one group a file: reading (ports, get, info), writing (set, and the
// controller's start, stop and save), files (show, dump, load, diff), the password
// (passwd) and monitor. Each returns the run's exit code; the port is open and logged
// in for all but ports and show.
#include <string>
#include <utility>
#include <vector>

#include "console/Commands.h"

class Run;

// cli/ReadCommands.cpp
int PortsCommand(Run& run);
int GetCommand(Run& run);
int InfoCommand(Run& run);

// cli/WriteCommands.cpp
int SetCommand(Run& run, const std::vector<std::pair<int, std::string>>& assignments);
// Start, Stop or Save; `done` is the string that says it worked (the next says it did not).
int ControllerCommand(Run& run, CommandKind kind, unsigned done);

// cli/FileCommands.cpp
int ShowCommand(Run& run);
int DumpCommand(Run& run);
int LoadCommand(Run& run);
int DiffCommand(Run& run);

// cli/PasswordCommand.cpp
int PasswdCommand(Run& run, const std::u16string& current, const std::u16string& fresh);

// cli/MonitorCommand.cpp
int MonitorCommand(Run& run);
