/*
 * Classifies one console line by testing, in table order, whether it contains each entry's text
 * and, when given, its second text. The first match gives the code; an empty line gives ReplyNone,
 * and a line matching nothing gives ReplyOther.
 */
#include "console/LineKinds.h"

#include <cstring>

namespace {
struct ReplyTest {
    ReplyCode code;
    const char* first;
    const char* second;  // must also be present when not null
};

// Order settles overlaps: a line holding both a prompt ("ZL-500-40K" and ">") and "<VAL>" counts
// as a prompt. strstr is case sensitive, so "Enter old password:" is not taken for "Password:".
constexpr ReplyTest kReplyTests[] = {
    {ReplyLogin, "Login:", nullptr},
    {ReplyPassword, "Password:", nullptr},
    {ReplyFirmwareVersion, "Firmware-Version", nullptr},
    {ReplyPrompt, "ZL-500-40K", ">"},
    {ReplyValue, "<VAL>", nullptr},
    {ReplyDirEntry, "<DIR>", nullptr},
    {ReplyExeEntry, "<EXE>", nullptr},
    {ReplyFileEntry, "<FIL>", nullptr},
    {ReplyHelp, "Help for commands/parameters:", nullptr},
    {ReplyChangingPassword, "Changing password for ", nullptr},
    {ReplyEnterOldPassword, "Enter old password:", nullptr},
    {ReplyEnterNewPassword, "Enter new password:", nullptr},
    {ReplyReenterNewPassword, "Re-enter new password:", nullptr},
    {ReplyPasswordsMismatch, "Passwords mismatch!", nullptr},
    {ReplyDirectoryListing, "Directory listing of ", nullptr},
    {ReplyValueNotAccepted, "Value not accepted!", nullptr},
    {ReplyReadOnly, "Read-only parameter!", nullptr},
    {ReplyAccessDenied, "Access denied!", nullptr},
    {ReplyAccessToDenied, "Access to '", "' denied!"},
    {ReplyDirectoryUnknown, "Directory '", "' unknown!"},
    {ReplyCommandUnknown, "Command/parameter '", "' unknown!"},
    {ReplyEntryUnknown, "Entry '", "' unknown!"},
    {ReplyOutOfRange,
     "Failure! One or more values of this configuration out of range! Refer manual for the limits.",
     nullptr},
    {ReplyErrorOpening, "Error opening '", nullptr},
    {ReplyReboot, "Reboot...", nullptr},
};
// Keeps one test for each code 0 to 24; ReplyOther and ReplyNone come from ClassifyLine itself.
static_assert(sizeof kReplyTests / sizeof kReplyTests[0] == 25, "codes 0 ... 24 are tested");
}  // namespace

ReplyCode ClassifyLine(const char* line) {
    if (line[0] == 0) return ReplyNone;
    for (const ReplyTest& test : kReplyTests) {
        if (std::strstr(line, test.first) && (!test.second || std::strstr(line, test.second))) {
            return test.code;
        }
    }
    return ReplyOther;
}
