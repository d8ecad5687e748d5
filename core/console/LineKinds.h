#pragma once
// What a line from the controller's console is: the one vocabulary the pacing and the
// reply reader both judge lines by.

// What a console line is, tested in this order; the first match counts.
enum ReplyCode : int {
    ReplyLogin = 0,
    ReplyPassword = 1,
    ReplyFirmwareVersion = 2,
    ReplyPrompt = 3,
    ReplyValue = 4,
    ReplyDirEntry = 5,
    ReplyExeEntry = 6,
    ReplyFileEntry = 7,
    ReplyHelp = 8,
    ReplyChangingPassword = 9,
    ReplyEnterOldPassword = 10,
    ReplyEnterNewPassword = 11,
    ReplyReenterNewPassword = 12,
    ReplyPasswordsMismatch = 13,
    ReplyDirectoryListing = 14,
    ReplyValueNotAccepted = 15,
    ReplyReadOnly = 16,
    ReplyAccessDenied = 17,
    ReplyAccessToDenied = 18,
    ReplyDirectoryUnknown = 19,
    ReplyCommandUnknown = 20,
    ReplyEntryUnknown = 21,
    ReplyOutOfRange = 22,
    ReplyErrorOpening = 23,
    ReplyReboot = 24,
    ReplyOther = 25,
    ReplyNone = 26,
};

// Pure classification of one line.
ReplyCode ClassifyLine(const char* line);
