#pragma once
// Where the file choosers start, which folder is remembered and what a save proposes,
// decided once for every chooser of both desktop programs: Save as, Open, Compare and
// the Save buttons of the traffic and trend windows, and what a failed save says. The
// program's own folder (C:\Program Files\ZL-Config, the Start menu entry's working
// folder) is never offered and never remembered: a user cannot write there. Folders
// are UTF-16, as the systems name them. User interface thread only.
#include <ctime>
#include <string>

#include "platform/SafeFile.h"

enum class SavedFile {
    Parameters,  // "ZL-500-40K 2026-12-11.xml"
    Traffic,     // "ZL-500-40K traffic 2026-12-11.txt"
    TrendCsv,    // "ZL-500-40K trend 2026-12-11.csv"
    TrendPng,    // "ZL-500-40K trend 2026-12-11.png"
};

// The folder a chooser opens in: `wanted` (the current file's folder, else the one
// remembered; may be empty) while it exists and is not the program's own, else the
// user's Documents (on Linux the home folder).
std::u16string ChooserFolder(const std::u16string& wanted);

// Whether the folder of a chosen file may be remembered for the next chooser: never
// the program's own folder or one within it.
bool MayRememberFolder(const std::u16string& folder);

// The name a save proposes when there is no current file: the controller's model, as
// its firmware line names it (the program's own controller without one), and today's
// date.
std::u16string SuggestedFileName(SavedFile kind);
// The controller's model as its firmware line names it: "ZL-500-40K".
std::string ControllerModel();

// The same for a given firmware line (as the controller sent it) and day.
std::u16string SuggestedFileName(SavedFile kind, const char* firmwareLine, const std::tm& day);

// The parameter file last chosen to open, save or compare (file name encoding; empty
// before the first), which Compare's chooser proposes when there is no current file.
void RememberParameterFile(const std::string& path);
const std::string& LastParameterFile();

// What a failed save says: string 143, and where its contents were kept when the file
// was left holding neither the old nor the new (strings 194, 195).
std::u16string SaveFailedNotice(const KeptContents& kept);

// Saves `data` as the file `path` (file name encoding) through the safe replace of the
// parameter files; on failure `notice`, when given, says so as above.
bool SaveFileContents(const char* path, const std::string& data, std::u16string* notice);
