/*
 * Builds the worker's notice text in a shared buffer and hands it to the interface thread through
 * an atomic pending flag. Every change on the worker side ends in Publish, whose release store
 * makes the finished text visible to the interface, which reads the flag with acquire. The
 * interface copies the text, then EmptyNotice clears it and rings the worker waiting in
 * FlushNotice.
 */
#include "state/PendingNotice.h"

#include <atomic>
#include <cstdarg>

#include "platform/MessageSink.h"
#include "resources/StringTable.h"
#include "state/ConsoleLine.h"
#include "state/ControlBlock.h"
#include "state/TextOps.h"

namespace {
char16_t noticeText[kNoticeSize];
std::atomic<bool> noticePending{false};

void Publish() { noticePending.store(noticeText[0] != 0, std::memory_order_release); }

void AppendWide(const char16_t* text, std::size_t maxCharacters) {
    std::size_t length = WideLength(noticeText);
    // The line feed goes in only between lines, never before the first.
    if (length != 0) {
        CopyText(noticeText + length, kNoticeSize - length, u"\n", 1);
        length = WideLength(noticeText);
    }
    // The room passed is what is left after the current text.
    CopyText(noticeText + length, kNoticeSize - length, text, maxCharacters);
    Publish();
}
}  // namespace

void SetNotice(unsigned id) {
    char16_t loaded[2000];
    LoadString(id, loaded, 2000);
    CopyText(noticeText, kNoticeSize, loaded, 2000);
    Publish();
}

void AppendNotice(unsigned id) {
    char16_t loaded[2000];
    LoadString(id, loaded, 2000);
    AppendWide(loaded, 2000);
}

void AppendNoticeLine() {
    char16_t line[kConsoleLineSize];
    WidenText(line, kConsoleLineSize, ConsoleLine);
    AppendWide(line, kConsoleLineSize);
}

void AppendNoticeFormat(unsigned id, ...) {
    char text[kNoticeSize];
    va_list args;
    va_start(args, id);
    // Formats into a narrow UTF-8 buffer first, then widens it for the notice.
    FormatString(id, text, sizeof text, args);
    va_end(args);
    char16_t wide[kNoticeSize];
    WidenUtf8(wide, kNoticeSize, text);
    AppendWide(wide, kNoticeSize);
}

void ClearNotice() {
    noticeText[0] = 0;
    Publish();
}

void FlushNotice(MessageSink* window) {
    if (!noticePending.load(std::memory_order_acquire)) return;
    // Posted once; the loop only waits for EmptyNotice or `quit`.
    window->Post(MsgShowNotice, 0, 0);
    while (noticePending.load(std::memory_order_acquire)) {
        // Once the interface has left its loop nobody shows notices any more.
        if (ControlBlock.quit.load()) {
            ClearNotice();
            return;
        }
        // Emptying the notice and `quit` ring; the limit only bounds a missed ring.
        WaitForWorkerBell(1000);
    }
}

bool NoticePending() { return noticePending.load(std::memory_order_acquire); }

void CopyPendingNotice(char16_t* out) {
    out[0] = 0;
    if (!noticePending.load(std::memory_order_acquire)) return;
    CopyText(out, kNoticeSize, noticeText, kNoticeSize);
}

void EmptyNotice() {
    noticeText[0] = 0;
    noticePending.store(false, std::memory_order_release);
    RingWorker();
}
