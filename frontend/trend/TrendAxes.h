#pragma once
// The trend's axes: value ranges widened to round steps, and time ticks on round local
// times (each day's own midnight, also on the days clocks change). Local time comes
// from a UtcOffset, the system's by default, so that tests can name a zone.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// How far local time is ahead of UTC at a moment (both in ms since 1970-01-01 UTC).
using UtcOffset = std::function<std::int64_t(std::int64_t utcMs)>;
std::int64_t SystemUtcOffsetMs(std::int64_t utcMs);

struct ValueRange {
    double low = 0;
    double high = 1;
    double step = 1;  // 1, 2 or 5 times a power of ten
    int Steps() const;  // the labelled values are low + i * step, i = 0 ... Steps()
    double At(int i) const;
    int Decimals() const;  // what a label needs to tell two steps apart
};

// [low, high] (at least `least` wide, with a little room) cut into about five round
// steps; `fallback` when there is nothing to fit (low > high) or it is no finite range.
ValueRange FitValueRange(double low, double high, double least, const ValueRange& fallback);

// The round step (10 s ... 12 h, then whole days) at least `roughMs` long.
std::int64_t RoundTimeStep(std::int64_t roughMs);

struct TimeTick {
    std::int64_t timeMs = 0;
    std::string label;  // "HH:mm:ss" below a minute's step, else "HH:mm"; a midnight "dd.MM." from hour steps on
};
// The moments in [startMs, endMs] whose local time is a whole multiple of `stepMs`
// since local midnight, at most kMaxTimeTicks.
constexpr std::size_t kMaxTimeTicks = 500;
std::vector<TimeTick> TimeTicks(std::int64_t startMs, std::int64_t endMs, std::int64_t stepMs, const UtcOffset& offset);

// "HH:mm:ss" in local time.
std::string LocalClockText(std::int64_t utcMs, const UtcOffset& offset);
