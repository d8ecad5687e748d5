/*
 * Builds the controller's settings as an XML document and writes it to the chosen file.
 * BuildDocument assembles a ZL-Config root with a Program part (version string, local date and
 * time) and a Controller part (firmware line plus the System, Config and Status groups, each
 * element read from the parameter table by Value). PrintConfigDocument renders it with tinyxml2
 * into a caller's buffer, turning every LF into CR LF. WriteConfigFile hands that buffer to
 * ReplaceFileContents and reports any failure through the pending notice.
 */
#include <tinyxml2.h>

#include <cstring>
#include <iterator>

#include "configfile/ConfigFile.h"
#include "platform/LocalTime.h"
#include "platform/SafeFile.h"
#include "resources/StringTable.h"
#include "state/ControlBlock.h"
#include "state/ParameterTable.h"
#include "state/PendingNotice.h"
#include "state/SessionTexts.h"

namespace {
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// Room for every value at 99 characters even when each one is escaped.
constexpr std::size_t kDocumentCapacity = 32768;

// tinyxml2 copies `text` into the document, so callers may reuse their buffer as soon as this
// returns.
XMLElement* Make(XMLDocument& doc, const char* name, const char* text) {
    XMLElement* element = doc.NewElement(name);
    element->InsertEndChild(doc.NewText(text));
    return element;
}

// A parameter's value as stored, or as displayed; empty when it cannot be read.
XMLElement* Value(XMLDocument& doc, const char* name, int index, bool displayed) {
    char buffer[kValueSize] = "";
    if (displayed) {
        GetParameterText(index, buffer);
    } else {
        GetStoredParameterText(index, buffer);
    }
    return Make(doc, name, buffer);
}

// The value elements of each group, in file order; DutyCycle, ReadyOut, AutoStart and
// the Status group are written in their display form, the others as stored.
struct FileElement {
    const char* name;
    int index;
    bool displayed;
};
constexpr FileElement kSystemElements[] = {{"Baud", ParamBaud, false}, {"Echo", ParamEcho, false}};
constexpr FileElement kConfigElements[] = {
    {"Mode", ParamMode, false},         {"TriggerSource", ParamTriggerSource, false},
    {"Edge", ParamEdge, false},         {"Current", ParamCurrent, false},
    {"Delay", ParamDelay, false},       {"TimeOn", ParamTimeOn, false},
    {"CycleTime", ParamCycleTime, false}, {"DutyCycle", ParamDutyCycle, true},
    {"TriggerOut", ParamTriggerOut, false}, {"ReadyOut", ParamReadyOut, true},
    {"AutoStart", ParamAutoStart, true},
};
constexpr FileElement kStatusElements[] = {
    {"Current", ParamStatusCurrent, true}, {"Error", ParamError, true},
    {"Temperature", ParamTemperature, true}, {"SupplyVoltage", ParamSupplyVoltage, true},
};
// Ties the Config table to its count: adding or removing a Config value must change this check
// too.
static_assert(std::size(kConfigElements) == 11, "Config holds eleven values");

// Each table entry becomes one child, in table order, so reordering an array reorders the file; N
// comes from the array, so a new entry needs no count kept elsewhere.
template <std::size_t N>
XMLElement* Group(XMLDocument& doc, const char* name, const FileElement (&elements)[N]) {
    XMLElement* group = doc.NewElement(name);
    for (const FileElement& e : elements) group->InsertEndChild(Value(doc, e.name, e.index, e.displayed));
    return group;
}

void BuildDocument(XMLDocument& doc) {
    // One buffer serves the version, date, time and firmware texts in turn; each is copied into
    // its node before the next call overwrites it.
    char buffer[kValueSize];
    XMLElement* program = doc.NewElement("Program");
    LoadString(112, buffer, sizeof buffer);
    program->InsertEndChild(Make(doc, "Version", buffer));
    FormatLocalDate(buffer, sizeof buffer);
    program->InsertEndChild(Make(doc, "Date", buffer));
    FormatLocalTime(buffer, sizeof buffer);
    program->InsertEndChild(Make(doc, "Time", buffer));

    GetSessionTextNarrow(SlotInfoLine, buffer);
    XMLElement* firmware = Make(doc, "Version", buffer);

    XMLElement* system = Group(doc, "System", kSystemElements);
    XMLElement* config = Group(doc, "Config", kConfigElements);
    XMLElement* status = Group(doc, "Status", kStatusElements);

    XMLElement* controller = doc.NewElement("Controller");
    controller->InsertEndChild(firmware);
    controller->InsertEndChild(system);
    controller->InsertEndChild(config);
    controller->InsertEndChild(status);

    // Insertion order fixes the file order: the declaration, then ZL-Config with Program before
    // Controller.
    XMLElement* root = doc.NewElement("ZL-Config");
    root->InsertEndChild(program);
    root->InsertEndChild(controller);
    doc.InsertEndChild(doc.NewDeclaration());
    doc.InsertEndChild(root);
}
}  // namespace

bool PrintConfigDocument(char* out, std::size_t capacity, std::size_t* length) {
    XMLDocument doc;
    BuildDocument(doc);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    const char* text = printer.CStr();
    // Files end their lines in CR LF, as text files on the controller's home platform do.
    std::size_t n = 0;
    // Each LF costs two bytes, and every byte must leave room for the terminator. With capacity 4,
    // "a\n" becomes 'a', CR, LF and 0 exactly. With capacity 3 the CR fits but the LF does not,
    // and the call returns false with `out` left unterminated.
    for (; *text; ++text) {
        if (*text == '\n') {
            if (n + 1 >= capacity) return false;
            out[n++] = '\r';
        }
        if (n + 1 >= capacity) return false;
        out[n++] = *text;
    }
    out[n] = 0;
    *length = n;
    return true;
}

bool WriteConfigFile() {
    // Being static, the buffer is shared by every call, so only one thread may call this.
    static char document[kDocumentCapacity];  // worker thread only
    std::size_t length = 0;
    KeptContents kept;
    if (!PrintConfigDocument(document, sizeof document, &length) ||
        ReplaceFileContents(fileChooser.path, document, length, &kept) != kErrorSuccess) {
        // A buffer too small and a failed replacement give the same notice; kept contents are
        // named only when ReplaceFileContents filled them.
        AppendNotice(143);
        // A replacement cut short half-way: the user must learn where the values are.
        if (!kept.newContents.empty()) AppendNoticeFormat(194, kept.newContents.c_str());
        if (!kept.oldContents.empty()) AppendNoticeFormat(195, kept.oldContents.c_str());
        return false;
    }
    return true;
}
