/*
 * Holds seven wide texts in a fixed table guarded by one mutex. Every setter funnels into Store,
 * which copies under the lock and then cuts the text at the slot's limit; the getters copy out
 * under the same lock. The two checks refuse a user name or new password that is blank within the
 * characters the slot keeps.
 */
#include "state/SessionTexts.h"

#include <mutex>

#include "resources/StringTable.h"
#include "state/ConsoleLine.h"
#include "state/TextOps.h"

const char16_t kDefaultUserName[] = u"user";
const char16_t kDefaultPassword[] = u"ta-vimek";

namespace {
// The console's user names and passwords have at most 8 characters.
constexpr int kShortSlotLength = 8;

std::mutex slotMutex;
char16_t slotTable[kSessionTextCount][kSessionTextSize];

bool ValidSlot(int slot) { return slot >= 0 && slot < kSessionTextCount; }

// A short slot is cut at index 8, keeping at most 8 characters, so "abcdefghij" stored as a
// password reads back as "abcdefgh"; other slots end at the buffer's last unit.
int CutPosition(int slot) {
    switch (slot) {
        case SlotUserName:
        case SlotPassword:
        case SlotCurrentPassword:
        case SlotNewPassword:
        case SlotNewPasswordAgain:
            return kShortSlotLength;
        default:
            return kSessionTextSize - 1;
    }
}

// Stores a prepared 100-character text with the slot's cut.
bool Store(int slot, const char16_t* text) {
    if (!ValidSlot(slot)) return false;
    std::lock_guard<std::mutex> lock(slotMutex);
    // The terminator is written at the cut even when the text ends earlier, which leaves the
    // shorter text unchanged.
    CopyText(slotTable[slot], kSessionTextSize, text, kSessionTextSize);
    slotTable[slot][CutPosition(slot)] = 0;
    return true;
}
}  // namespace

bool SetSessionText(int slot, const char16_t* text) { return Store(slot, text); }

bool SetSessionTextFromLine(int slot) {
    // The console line is widened into a local buffer, so it is read outside slotMutex.
    char16_t wide[kSessionTextSize];
    WidenText(wide, kSessionTextSize, ConsoleLine);
    return Store(slot, wide);
}

bool SetSessionTextFromString(int slot, unsigned id) {
    char16_t wide[kSessionTextSize];
    LoadString(id, wide, kSessionTextSize);
    return Store(slot, wide);
}

bool GetSessionText(int slot, char16_t* out) {
    // Emptied first, so a rejected slot still leaves a terminated, empty text.
    out[0] = 0;
    if (!ValidSlot(slot)) return false;
    std::lock_guard<std::mutex> lock(slotMutex);
    CopyText(out, kSessionTextSize, slotTable[slot], kSessionTextSize);
    return true;
}

bool GetSessionTextNarrow(int slot, char* out) {
    char16_t wide[kSessionTextSize];
    bool ok = GetSessionText(slot, wide);
    // Narrowed even after a failure, which gives an empty text; characters above U+00FF become
    // '?'.
    NarrowText(out, kSessionTextSize, wide);
    return ok;
}

namespace {
bool BlankAsKept(const char16_t* text) {
    // Only the first 8 characters count, as the short slots keep no more: eight spaces followed by
    // "x" is blank, and so is an empty text.
    for (int n = 0; n < kShortSlotLength && text[n] != 0; ++n) {
        if (text[n] != u' ' && text[n] != u'\t') return false;
    }
    return true;
}
}  // namespace

// 0 accepts; otherwise the result is the id of the string that refuses.
unsigned CheckUserName(const char16_t* user) { return BlankAsKept(user) ? 187 : 0; }

unsigned CheckNewPassword(const char16_t* fresh) { return BlankAsKept(fresh) ? 188 : 0; }
