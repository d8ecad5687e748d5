#pragma once
// One zl-cli run as every command sees it: the options, the report and the traffic
// log, and the steps they share (open the port and log in, read everything, one
// parameter access, a file checked as Open checks it), each ending the run the same
// way on a failure, a lost line or an interrupt. The commands themselves are in
// cli/Commands.h, one file per group. Main thread only.
#include <string>

#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Traffic.h"
#include "platform/ErrorCodes.h"
#include "platform/MessageSink.h"

struct CheckedFile;
struct ReadOutMarks;

// The console tells a window about every parameter it touched; here nobody looks.
class NoWindow : public MessageSink {
public:
    void Post(unsigned, std::uintptr_t, std::intptr_t) override {}
};

class Run {
public:
    Run(const Options& options, Report& report, TrafficFile& traffic)
        : options(options), report(report), traffic(traffic) {}

    // Reports `message` as the run's error; `code`.
    int Fail(int code, const std::string& message);
    // The notice the core left, line by line to the report; its lines joined for a
    // one-line message.
    std::string TakeNotices();
    // A failure of the line: the controller was lost, or the run interrupted.
    int Lost();

    // Port, login and, unless the command reads everything (which begins with it), Ver.
    int Open(const std::string& password);
    // Everything the desktop program reads. With `marks` the values not read are the
    // caller's to tell; without, one not read ends the run (1, diff 4): a file or a
    // comparison must not hold a value that was never read.
    int ReadOut(ReadOutMarks* marks = nullptr);
    int FirmwareRefused();
    // One read (empty value) or write of a parameter, its value reported; ExitOk, or
    // the code that ends the run, with `failed` naming what went wrong.
    int Access(int index, const char* value, const char* failed);
    // The file of dump, load, diff and show as the core's file calls name it; ExitOk,
    // or ExitFile with the reason, said after the name with string `failure`.
    int FilePath(unsigned failure, std::string* path);
    // The file of load, diff and show, read and checked as Open checks it; ExitOk, or
    // ExitFile with the reason.
    int CheckFile(CheckedFile* file);

    const Options& options;
    Report& report;
    TrafficFile& traffic;
    NoWindow window;

private:
    bool ReadsEverything() const;
};

// String `id` of the table, as UTF-8 (the table's texts are ASCII).
std::string Text(unsigned id);
// The same with its "%s" replaced.
std::string Formatted(unsigned id, const char* argument);
// The same with its printf conversions filled in (UTF-8 texts, numbers).
std::string Printed(unsigned id, ...);
// The read-out's values that were not read, by name in the read-out's order ("A, B");
// empty when all were.
std::string NotReadNames(const ReadOutMarks& marks);
// A parameter's stored value, as UTF-8.
std::string Stored(int index);
// The info line (the firmware line after Ver), as the controller sent it.
std::string InfoLine();
// The system's reason for a file or stream that cannot be read or written.
std::string Reason(ErrorCode e);
// A UTF-8 text (an argument, a password) as the core's slots take it; a byte that is no
// UTF-8 stands for its Latin-1 character. The controller gets it in Latin-1, as from
// the desktop program.
std::u16string Wide(const std::string& text);
