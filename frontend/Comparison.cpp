/*
 * Reads a parameter file into Collected, which keeps each value by parameter index instead of
 * sending it. Each row in file order is then set beside the controller's current text, and the
 * differences are counted. The reader's messages, and a verdict when the file was accepted, make
 * up the summary.
 */
#include "frontend/Comparison.h"

#include "state/ParameterDisplay.h"
#include "resources/StringTable.h"
#include "state/ParameterTable.h"
#include "state/TextOps.h"

namespace {
// Takes the file's values instead of sending them.
class Collected : public FileValueTarget {
public:
    // Always reports success, so the reader goes on through the whole file; a later value for the
    // same index replaces the earlier one.
    CommandOutcome Take(int index, const char* value) override {
        values[index] = value;
        present[index] = true;
        return CommandOutcome::Succeeded;
    }
    std::string values[kParameterCount];
    bool present[kParameterCount] = {};
};

// The reader's messages as lines of text.
std::string MessageText(const LoadMessages& messages) {
    std::string text;
    for (int i = 0; i < messages.count; ++i) {
        char16_t line[1000];
        // The first %s of the message string is replaced by the message's name, converted from
        // Latin-1.
        LoadString(messages.lines[i].id, line, 1000);
        std::string utf8 = Utf8Of(line);
        if (messages.lines[i].name) {
            std::size_t at = utf8.find("%s");
            if (at != std::string::npos) utf8.replace(at, 2, Latin1ToUtf8(messages.lines[i].name));
        }
        if (!text.empty()) text += '\n';
        text += utf8;
    }
    return text;
}
}  // namespace

Comparison CompareWithFile(const char* path) {
    Comparison result;
    Collected file;
    LoadMessages messages;
    ReadConfigPath(path, file, &messages);
    for (int row = 0; row < kFileValueCount; ++row) {
        const int index = FileValueIndex(row);
        char current[kValueSize];
        GetParameterText(index, current);
        ComparisonRow& r = result.rows[row];
        r.caption = ParameterCaption(index);
        r.fileValue = file.present[index] ? ParameterShownValue(index, file.values[index].c_str()) : "(none)";
        r.controllerValue = ParameterShownValue(index, current);
        // The raw texts are compared, not the shown forms, so "5" and "05" differ; a parameter the
        // file lacks never differs.
        r.differs = file.present[index] && file.values[index] != current;
        // The bool adds 0 or 1 to the count.
        result.differences += r.differs;
    }
    result.summary = MessageText(messages);
    // The verdict is added only for an accepted file; otherwise the summary holds just the
    // reader's messages.
    if (messages.accepted) {
        if (!result.summary.empty()) result.summary += '\n';
        result.summary += result.differences == 0
                              ? std::string("The file holds the controller's values.")
                              : std::to_string(result.differences) +
                                    " of the file's values differ from the controller's (marked).";
    }
    return result;
}
