/*
 * Keeps the console traffic in a fixed ring of kCapacity lines. Append writes after the newest
 * line, first dropping the oldest ones when the ring would overflow, and tells an Observer before
 * and after each change. Row 0 is the oldest kept line, at ring slot `first`.
 */
#include "frontend/TrafficHistory.h"

#include <algorithm>

#include "state/TextOps.h"

// Filled with zeros at once: every page of the block is taken now, not one by one as
// lines come, so that the memory of a program left running stays the same all day.
TrafficHistory::TrafficHistory() : lines(new TrafficLine[kCapacity]()) {}

TrafficHistory::Change TrafficHistory::Append(const TrafficLine* taken, int n, Observer* observer) {
    Change change;
    while (n > 0) {
        // Batches larger than the ring go in kCapacity at a time. With count 19900 and n 300, 200
        // lines are dropped and then 300 appended.
        const int step = std::min(n, kCapacity);
        const int drop = std::max(0, count + step - kCapacity);
        if (drop > 0) {
            if (observer) observer->Dropping(drop);
            first = (first + drop) % kCapacity;
            count -= drop;
            if (observer) observer->Dropped();
        }
        if (observer) observer->Appending(step);
        // New lines land after the last kept one, wrapping past the end of the block.
        for (int i = 0; i < step; ++i) lines[(first + count + i) % kCapacity] = taken[i];
        count += step;
        if (observer) observer->Appended();
        change.dropped += drop;
        change.added += step;
        taken += step;
        n -= step;
    }
    return change;
}

TrafficHistory::Change TrafficHistory::TakeFromLog(Observer* observer) {
    Change change;
    TrafficLine taken[256];
    // Takes up to 256 lines a round until the log gives none.
    for (int n; (n = TakeTraffic(taken, 256)) > 0;) {
        const Change step = Append(taken, n, observer);
        change.dropped += step.dropped;
        change.added += step.added;
    }
    return change;
}

const TrafficLine& TrafficHistory::Row(int row) const { return lines[(first + row) % kCapacity]; }

void TrafficHistory::Format(int row, char* out) const { FormatTrafficLine(Row(row), out); }

std::string TrafficHistory::RowText(int row) const {
    char text[kTrafficTextSize];
    Format(row, text);
    return Latin1ToUtf8(text);
}

void TrafficHistory::Clear() {
    first = 0;
    count = 0;
}

std::uint64_t TrafficHistory::LostLines() { return TrafficDropped(); }

std::string TrafficHistory::Text(int from, int to, const char* lineEnd) const {
    std::string text;
    for (int row = std::max(from, 0); row <= to && row < count; ++row) text += RowText(row) + lineEnd;
    return text;
}

ErrorCode TrafficHistory::SaveTo(const char* path, KeptContents* kept) const {
    // An empty history asks for Text(0, -1), which is an empty text, so the saved file is empty.
    const std::string text = Text(0, count - 1);
    KeptContents unused;
    // Where the caller wants no kept contents, a local receives them.
    return ReplaceFileContents(path, text.data(), text.size(), kept ? kept : &unused);
}
