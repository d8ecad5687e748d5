/*
 * Collects what one command found and renders it once, in Print, either as aligned text or as a
 * single JSON object on the checked standard output. Notices are kept for the end until
 * NoticesAsTheyCome is called; after that they go straight to standard error. PrintDiagnostics
 * runs before the results and skips every notice that the error message already contains. A value
 * marked not read keeps its place with an empty text and is shown as "not read", or as JSON null.
 * A choice's number gets its meaning through Meaning, which asks the parameter display code.
 */
#include "cli/Report.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "cli/Names.h"
#include "cli/Output.h"
#include "cli/Terminal.h"
#include "state/ParameterDisplay.h"
#include "state/ParameterTable.h"

namespace {
// A value as JSON: a number where the controller's text is a plain one ("1000",
// "-5", "24.0"), else a string.
std::string JsonValue(const std::string& text) {
    // An optional leading minus, taken only when something follows it, then a run of digits. For
    // "-5", i is 1 and digits ends at 2; a lone "-" or an empty text has no digits, so it stays a
    // string.
    std::size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    std::size_t digits = i;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    // "0" and "0.5" pass because their integer part is a single digit; "007" becomes a string.
    bool number = digits > i && !(text[i] == '0' && digits - i > 1);  // JSON has no leading zeros
    // Anything after the digits must be a dot, at least one digit, and then the end of the text.
    // So "24.0" is a number, while "24.", "1e3" and "24.0V" are quoted.
    if (number && digits < text.size()) {
        std::size_t fraction = digits + 1;
        while (fraction < text.size() && std::isdigit(static_cast<unsigned char>(text[fraction]))) ++fraction;
        number = text[digits] == '.' && fraction > digits + 1 && fraction == text.size();
    }
    return number ? text : JsonQuoted(text);
}

// A JSON array of quoted strings; an empty list gives "[]".
std::string List(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + JsonQuoted(items[i]);
    return out + "]";
}

// What a choice's number means, as the window's list or check box shows it ("Flash"
// for Mode 0); empty for any other parameter or value.
std::string Meaning(const std::string& name, const std::string& value) {
    // Only a plain unsigned decimal of a known parameter can have a meaning. An unknown name,
    // which has an index below zero, gets none, and so do an empty value and a negative value.
    const int index = ParameterByName(name);
    if (index < 0 || value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return "";
    // A parameter counts as a choice when it is ParamAutoStart or when any entry of
    // kParameterLists names it.
    bool choice = index == ParamAutoStart;
    for (const ParameterList& list : kParameterLists) choice = choice || list.parameter == index;
    const std::string shown = choice ? ParameterShownValue(index, value.c_str()) : value;
    // When the display gives the value back unchanged, there is no meaning, so the text output
    // adds no parentheses.
    return shown == value ? "" : shown;
}

// "0 (Flash)" for a choice, else the value.
std::string WithMeaning(const std::string& name, const std::string& value) {
    const std::string meaning = Meaning(name, value);
    return meaning.empty() ? value : value + " (" + meaning + ")";
}

// Rows of two columns, the first padded to the widest.
std::string Columns(const std::vector<std::pair<std::string, std::string>>& rows) {
    // The width is the longest first column, and every row gets two spaces past it. With "port"
    // and "firmware" the width is 8, so "port" is followed by 6 spaces. No rows give an empty
    // string, so a section with nothing in it adds nothing.
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.first.size());
    std::string out;
    for (const auto& row : rows) out += row.first + std::string(width - row.first.size() + 2, ' ') + row.second + "\n";
    return out;
}
}  // namespace

Report::Report(std::string command, bool json, bool quiet) : command(std::move(command)), json(json), quiet(quiet) {}

void Report::Value(const std::string& name, const std::string& value) { values.emplace_back(name, value); }
// The empty value keeps the row's place in the output order. Print looks names up in notRead, so
// every row under this name is shown as not read.
void Report::NotRead(const std::string& name) {
    values.emplace_back(name, "");
    notRead.push_back(name);
}
void Report::Field(const std::string& key, const std::string& value) { fields.emplace_back(key, value); }
void Report::Number(const std::string& key, long number) { numbers.emplace_back(key, number); }
void Report::Flag(const std::string& key, bool on) { flags.emplace_back(key, on); }
// Without a reason, the text output shows "<name>: not taken".
void Report::Refused(const std::string& name, const std::string& why) {
    refused.push_back(name);
    refusedWhy.push_back(why.empty() ? name + ": not taken" : why);
}
void Report::Port(const std::string& name, const std::string& device) { ports.emplace_back(name, device); }
void Report::Done(const std::string& what) { done.push_back(what); }

void Report::Difference(const std::string& name, const std::string& inFile, const std::string& inController) {
    differences.push_back({name, inFile, inController});
}

// Before NoticesAsTheyCome, a notice is kept for the end and for the JSON "notices" list. After
// it, the notice is printed at once unless --quiet is on, and it is not kept.
void Report::Notice(const std::string& line) {
    if (!noticesNow) {
        notices.push_back(line);
    } else if (!quiet) {
        PrintError(line);
    }
}

// Printed at once once notices come as they come, even with --quiet. Otherwise it is kept in both
// lists, so that a quiet run still prints it at the end.
void Report::WeightyNotice(const std::string& line) {
    if (noticesNow) {
        PrintError(line);
        return;
    }
    notices.push_back(line);
    weighty.push_back(line);
}

void Report::Error(const std::string& message) { error = message; }

// Standard error: the notices that the failure does not already tell, then the failure
// in one line. Each text once.
void Report::PrintDiagnostics() const {
    // With --quiet only the weighty notices are printed. The substring test drops any notice that
    // the error text already holds, such as the notices joined into a failure message.
    for (const std::string& line : quiet ? weighty : notices) {
        if (error.find(line) == std::string::npos) PrintError(line);
    }
    if (!error.empty()) PrintError("zl-cli: " + error);
}

void Report::Progress(const std::string& what) const {
    if (!quiet && ErrorStreamIsTerminal()) PrintError("zl-cli: " + what + "...");
}

// Diagnostics go first, so standard error carries the notices and the failure before the results
// reach standard output.
void Report::Print() const {
    PrintDiagnostics();
    // monitor printed its readings as they came.
    if (command == "monitor") return;
    if (json) {
        std::string out = "{\"command\":" + JsonQuoted(command);
        for (const auto& [key, value] : fields) out += "," + JsonQuoted(key) + ":" + JsonQuoted(value);
        for (const auto& [key, number] : numbers) out += "," + JsonQuoted(key) + ":" + std::to_string(number);
        for (const auto& [key, on] : flags) out += "," + JsonQuoted(key) + (on ? ":true" : ":false");
        // For these commands the "values" object is always written, even when empty, so that
        // scripts find it; other commands write it only when they added a value.
        if (!values.empty() || command == "get" || command == "info" || command == "set" || command == "dump" ||
            command == "show") {
            out += ",\"values\":{";
            std::string meanings;
            for (std::size_t i = 0; i < values.size(); ++i) {
                const auto& [name, value] = values[i];
                // A value that was not read becomes null and gets no meaning.
                if (std::find(notRead.begin(), notRead.end(), name) != notRead.end()) {
                    out += (i ? "," : "") + JsonQuoted(name) + ":null";
                    continue;
                }
                out += (i ? "," : "") + JsonQuoted(name) + ":" + JsonValue(value);
                const std::string meaning = Meaning(name, value);
                if (!meaning.empty()) meanings += (meanings.empty() ? "" : ",") + JsonQuoted(name) + ":" + JsonQuoted(meaning);
            }
            out += "}";
            // The numbers stay numbers; what a choice's number means has a field of its own.
            if (!meanings.empty()) out += ",\"meanings\":{" + meanings + "}";
        }
        if (command == "diff") {
            out += ",\"differences\":[";
            for (std::size_t i = 0; i < differences.size(); ++i) {
                const auto& d = differences[i];
                // d[0] is the name, d[1] the file's text and d[2] the controller's. Both texts go
                // through JsonValue, and a meaning field is added only for a side that has one.
                out += std::string(i ? "," : "") + "{\"name\":" + JsonQuoted(d[0]) + ",\"file\":" + JsonValue(d[1]) +
                       ",\"controller\":" + JsonValue(d[2]);
                for (const auto& [key, value] : {std::pair{"file_meaning", d[1]}, std::pair{"controller_meaning", d[2]}}) {
                    const std::string meaning = Meaning(d[0], value);
                    if (!meaning.empty()) out += std::string(",\"") + key + "\":" + JsonQuoted(meaning);
                }
                out += "}";
            }
            out += "]";
        }
        if (command == "ports") {
            out += ",\"ports\":[";
            for (std::size_t i = 0; i < ports.size(); ++i) {
                // "/dev/ttyUSB0 - FTDI FT232R USB UART": the device, and what it is.
                const std::string& device = ports[i].second;
                // Splits at the first " - ": the path comes before it and the description after
                // it. Without one, the whole text is the path and the description is empty.
                std::size_t dash = device.find(" - ");
                out += std::string(i ? "," : "") + "{\"port\":" + JsonQuoted(ports[i].first) +
                       ",\"path\":" + JsonQuoted(device.substr(0, dash)) + ",\"description\":" +
                       JsonQuoted(dash == std::string::npos ? std::string() : device.substr(dash + 3)) + "}";
            }
            out += "]";
        }
        if (!done.empty()) out += ",\"done\":" + List(done);
        // "refused" and "notices" are always present, as empty arrays when there is nothing;
        // "done" and "error" appear only when there is something.
        out += ",\"refused\":" + List(refused) + ",\"notices\":" + List(notices);
        if (!error.empty()) out += ",\"error\":" + JsonQuoted(error);
        // The result is not checked here: a failed write is kept by the output stream, which
        // raises quit and sets the exit code.
        StandardOutput().Write(out + "}\n");
        return;
    }
    // The text output comes in order: fields, values, ports, numbers, flags, differences,
    // refusals, done lines.
    std::vector<std::pair<std::string, std::string>> shown;
    for (const auto& [name, value] : values) {
        const bool read = std::find(notRead.begin(), notRead.end(), name) == notRead.end();
        shown.emplace_back(name, read ? WithMeaning(name, value) : "not read");
    }
    std::string out = Columns(fields) + Columns(shown) + Columns(ports);
    for (const auto& [key, number] : numbers) out += key + " " + std::to_string(number) + "\n";
    for (const auto& [key, on] : flags) out += key + (on ? " yes\n" : " no\n");
    for (const auto& d : differences) {
        out += d[0] + ": file " + WithMeaning(d[0], d[1]) + ", controller " + WithMeaning(d[0], d[2]) + "\n";
    }
    // "no differences" is printed only for a diff that also has no error.
    if (command == "diff" && differences.empty() && error.empty()) out += "no differences\n";
    for (const std::string& line : refusedWhy) out += line + "\n";
    for (const std::string& line : done) out += line + "\n";
    // When nothing was collected, nothing is written.
    if (!out.empty()) StandardOutput().Write(out);
}
