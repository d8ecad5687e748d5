#pragma once
// The console traffic the desktop programs show (View > Console traffic): the last
// 20000 lines as the console's log hands them over (time, direction, text, passwords
// masked there), in one block allocated when the history is made, so that a program
// left running all day keeps the same memory. The user interface thread moves the
// worker's lines in (TakeFromLog) and both front ends' views show it row by row,
// formatting only the rows they draw. User interface thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "console/TrafficLog.h"
#include "platform/SafeFile.h"

class TrafficHistory {
public:
    static constexpr int kCapacity = 20000;

    TrafficHistory();
    TrafficHistory(const TrafficHistory&) = delete;
    TrafficHistory& operator=(const TrafficHistory&) = delete;

    // What a TakeFromLog changed: lines that made way at the front, lines added at the
    // end.
    struct Change {
        int dropped = 0;
        int added = 0;
    };
    // A view that must hear of rows before they change (as Qt's models must): rows
    // leave the front before new ones are appended, in steps of a few hundred.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void Dropping(int rows) = 0;
        virtual void Dropped() = 0;
        virtual void Appending(int rows) = 0;
        virtual void Appended() = 0;
    };
    // Moves what the worker's log holds now into the history.
    Change TakeFromLog(Observer* observer = nullptr);
    // The same for lines from elsewhere (tests, benchmarks).
    Change Append(const TrafficLine* taken, int n, Observer* observer = nullptr);

    int Count() const { return count; }
    // Row `row` (0 the oldest kept), as the view shows it: "14:05:31.123 > Ver".
    void Format(int row, char* out) const;
    std::string RowText(int row) const;  // the same as UTF-8
    const TrafficLine& Row(int row) const;
    void Clear();
    // Lines the worker could not hand over because the view fell behind, since the start.
    static std::uint64_t LostLines();

    // Rows from ... to as UTF-8 text, each ended by `lineEnd`: CR LF in a saved file,
    // the same bytes on every system.
    std::string Text(int from, int to, const char* lineEnd = "\r\n") const;
    // The whole history as a text file, through the safe replace of parameter files: a
    // failed save leaves the file that was there as it was.
    ErrorCode SaveTo(const char* path, KeptContents* kept = nullptr) const;

private:
    std::unique_ptr<TrafficLine[]> lines;  // kCapacity, a ring
    int first = 0;  // ring slot of row 0
    int count = 0;
};

// Whether a view moves to the newest line when lines come: only while its end is in
// sight and no row is selected. A selection, like a reader who scrolled up, stays where
// it is (also when the oldest lines make way).
inline bool FollowsNewest(bool endInSight, bool rowsSelected) { return endInSight && !rowsSelected; }

// The list's accessible name on both systems.
constexpr char kTrafficListName[] = "Console traffic, > sent, < received";
