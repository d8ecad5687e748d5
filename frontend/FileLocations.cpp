#include "frontend/FileLocations.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/LocalTime.h"
#include "platform/UserFolders.h"
#include "resources/StringTable.h"
#include "state/SessionTexts.h"
#include "state/TextOps.h"

namespace {
// The controller this program configures, when its firmware line names none.
constexpr char kModel[] = "ZL-500-40K";

bool ModelLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// "ZL-500-40K" of "Firmware-Version ZL-500-40K 1.10": the word that starts with "ZL-",
// letters, digits and dashes only (a file name must not take the line's other bytes).
std::string ModelOf(const char* line) {
    const std::string text = line ? line : "";
    for (std::size_t at = text.find("ZL-"); at != std::string::npos; at = text.find("ZL-", at + 1)) {
        if (at > 0 && text[at - 1] != ' ') continue;
        std::size_t end = at;
        while (end < text.size() && ModelLetter(text[end])) ++end;
        if (end == text.size() || text[end] == ' ') return text.substr(at, end - at);
    }
    return kModel;
}

// What each kind of file adds to the model's name, and its extension.
struct FileKind {
    const char* middle;
    const char* extension;
};
FileKind KindOf(SavedFile kind) {
    switch (kind) {
        case SavedFile::Traffic: return {" traffic", ".txt"};
        case SavedFile::TrendCsv: return {" trend", ".csv"};
        case SavedFile::TrendPng: return {" trend", ".png"};
        case SavedFile::Parameters: break;
    }
    return {"", ".xml"};
}

std::string lastParameterFile;  // user interface thread only
}  // namespace

std::u16string ChooserFolder(const std::u16string& wanted) {
    if (FolderExists(wanted) && MayRememberFolder(wanted)) return wanted;
    return DocumentsFolder();
}

bool MayRememberFolder(const std::u16string& folder) {
    return !folder.empty() && !FolderWithin(folder, ProgramFolder());
}

std::u16string SuggestedFileName(SavedFile kind, const char* firmwareLine, const std::tm& day) {
    char date[48];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
    const FileKind parts = KindOf(kind);
    const std::string name = ModelOf(firmwareLine) + parts.middle + " " + date + parts.extension;
    return std::u16string(name.begin(), name.end());  // ASCII only
}

std::string ControllerModel() {
    char line[kSessionTextSize];
    GetSessionTextNarrow(SlotInfoLine, line);
    return ModelOf(line);
}

std::u16string SuggestedFileName(SavedFile kind) {
    char line[kSessionTextSize];
    GetSessionTextNarrow(SlotInfoLine, line);
    std::tm today{};
    if (!LocalNow(&today)) {
        // Without a date the model alone still names the file.
        const std::u16string name = SuggestedFileName(kind, line, today);
        const FileKind parts = KindOf(kind);
        const std::string tail = std::string(parts.middle) + parts.extension;
        return name.substr(0, name.find(u' ')) + std::u16string(tail.begin(), tail.end());
    }
    return SuggestedFileName(kind, line, today);
}

std::u16string SaveFailedNotice(const KeptContents& kept) {
    char16_t text[1000];
    LoadString(143, text, 1000);
    std::u16string notice = text;
    const std::pair<unsigned, const std::string*> lines[] = {{194, &kept.newContents}, {195, &kept.oldContents}};
    for (const auto& [id, path] : lines) {
        if (path->empty()) continue;
        char16_t format[200];
        LoadString(id, format, 200);
        std::u16string line = format;
        const std::size_t at = line.find(u"%s");
        // A path in the file name encoding, widened byte for byte as every notice is.
        char16_t wide[1000];
        WidenText(wide, 1000, path->c_str());
        if (at != std::u16string::npos) line.replace(at, 2, wide);
        notice += u"\n" + line;
    }
    return notice;
}

bool SaveFileContents(const char* path, const std::string& data, std::u16string* notice) {
    KeptContents kept;
    if (ReplaceFileContents(path, data.data(), data.size(), &kept) == kErrorSuccess) return true;
    if (notice) *notice = SaveFailedNotice(kept);
    return false;
}

void RememberParameterFile(const std::string& path) { lastParameterFile = path; }

const std::string& LastParameterFile() { return lastParameterFile; }
