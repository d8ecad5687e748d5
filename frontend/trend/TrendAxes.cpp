/*
 * Computes the trend's axes: value ranges rounded out to steps of 1, 2 or 5 times a power of ten,
 * and time ticks on round local times. Local time is UTC plus an offset function. TimeTicks first
 * splits the window into stretches of one offset, found by sampling and then a binary search in
 * seconds. It then lays evenly spaced ticks in each stretch, so ticks stay on round local times
 * across clock changes.
 */
#include "frontend/trend/TrendAxes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/LocalTime.h"
#include "state/ReadingFormat.h"

namespace {
constexpr std::int64_t kDayMs = 86400000;
// Zones change their offset months apart: looking every 6 hours finds each change.
// A window of years (a clock once set wrong) is looked at in at most 2000 steps.
constexpr std::int64_t kOffsetLookMs = 6 * 3600000;
constexpr std::int64_t kMostOffsetLooks = 2000;
constexpr int kMostValueSteps = 50;

// Division rounding towards minus infinity, so FloorDiv(-1, 1000) is -1 where / gives 0. FloorMod
// therefore stays in [0, b) for a positive b.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
std::int64_t FloorMod(std::int64_t a, std::int64_t b) { return a - FloorDiv(a, b) * b; }

// Stretches of one offset: [start, next stretch's start).
struct Stretch {
    std::int64_t startMs;
    std::int64_t offsetMs;
};

// The first moment after `before` (of offset `was`) up to `after` with another offset.
// Zones change on whole seconds: the search is in seconds, so the moment is exact.
std::int64_t OffsetChange(std::int64_t before, std::int64_t after, std::int64_t was, const UtcOffset& offset) {
    // The halving keeps low on a second with the old offset and high on one with another, and ends
    // with high as the first second that differs.
    std::int64_t low = FloorDiv(before, 1000), high = -FloorDiv(-after, 1000);
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        if (offset(middle * 1000) == was) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return high * 1000;
}

std::vector<Stretch> Stretches(std::int64_t startMs, std::int64_t endMs, const UtcOffset& offset) {
    std::vector<Stretch> stretches = {{startMs, offset(startMs)}};
    // The sample step is 6 hours, and longer only where 2000 samples would not cover the window. A
    // 10-year window is sampled about every 44 hours.
    const std::int64_t look = std::max(kOffsetLookMs, (endMs - startMs) / kMostOffsetLooks);
    for (std::int64_t at = startMs; at < endMs;) {
        const std::int64_t next = std::min(endMs, at + look);
        const std::int64_t was = stretches.back().offsetMs;
        if (offset(next) != was) {
            const std::int64_t change = OffsetChange(at, next, was, offset);
            stretches.push_back({change, offset(change)});
            at = change;
        } else {
            at = next;
        }
    }
    return stretches;
}

std::string TickLabel(std::int64_t localMs, std::int64_t stepMs) {
    const std::int64_t inDay = FloorMod(localMs, kDayMs) / 1000;
    char text[32];
    // A tick at local midnight shows the date, e.g. "13.12.", once steps are an hour or longer.
    // Shorter steps keep the clock text.
    if (inDay == 0 && stepMs >= 3600000) {
        int year;
        unsigned month, day;
        CivilFromDays(FloorDiv(localMs, kDayMs), &year, &month, &day);
        std::snprintf(text, sizeof text, "%02u.%02u.", day, month);
    } else if (stepMs < 60000) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(inDay / 3600),
                      static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60));
    }
    return text;
}
}  // namespace

std::int64_t SystemUtcOffsetMs(std::int64_t utcMs) {
    const std::int64_t seconds = FloorDiv(utcMs, 1000);
    std::tm local{};
    if (!ToLocalTime(static_cast<std::time_t>(seconds), &local)) return 0;
    const std::int64_t localSeconds =
        DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday)) *
            86400 +
        local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    // Local wall time read back as if it were UTC, minus the real UTC seconds. For example, 12:00
    // local at 11:00 UTC gives 3600000.
    return (localSeconds - seconds) * 1000;
}

int ValueRange::Steps() const {
    const double steps = std::round((high - low) / step);
    return std::isfinite(steps) ? static_cast<int>(std::clamp(steps, 0.0, static_cast<double>(kMostValueSteps))) : 0;
}

double ValueRange::At(int i) const {
    const double value = low + i * step;
    // Zero as zero, not as what rounding left of it ("-0.0").
    return std::fabs(value) < step * 1e-6 ? 0 : value;
}

// Decimals are needed only for steps below 1: 0.5 gives 1 and 0.01 gives 2. The small epsilon
// keeps rounding in the logarithm of 0.1 from asking for 2.
int ValueRange::Decimals() const { return step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9)); }

ValueRange FitValueRange(double low, double high, double least, const ValueRange& fallback) {
    if (!(low <= high) || !std::isfinite(high - low)) return fallback;
    if (high - low < least) {
        const double middle = low / 2 + high / 2;
        low = middle - least / 2;
        high = middle + least / 2;
    }
    // A little room, so that no line runs along the frame.
    const double room = (high - low) * 0.05;
    low -= room;
    high += room;
    // Traced for 20..24: with room added it is 19.8..24.2, and rough is 0.88 with power 0.1. Steps
    // 0.1, 0.2 and 0.5 are too small, so the step is 1 and the range is 19..25.
    const double rough = (high - low) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double f : {1.0, 2.0, 5.0, 10.0}) {
        step = f * power;
        if (step >= rough) break;
    }
    ValueRange range;
    range.low = std::floor(low / step) * step;
    range.high = std::ceil(high / step) * step;
    range.step = step;
    // Numbers so large that a step is lost in their precision.
    if (!std::isfinite(range.low) || !std::isfinite(range.high) || !(range.low < range.high)) return fallback;
    return range;
}

std::int64_t RoundTimeStep(std::int64_t roughMs) {
    constexpr std::int64_t kSteps[] = {10000,   15000,   30000,   60000,    120000,   300000,   600000,
                                       900000,  1800000, 3600000, 7200000,  10800000, 21600000, 43200000};
    for (std::int64_t step : kSteps) {
        if (step >= roughMs) return step;
    }
    // Beyond 12 hours the step is whole days rounded up, so 30 hours gives 2 days.
    return kDayMs * ((roughMs + kDayMs - 1) / kDayMs);
}

std::vector<TimeTick> TimeTicks(std::int64_t startMs, std::int64_t endMs, std::int64_t stepMs, const UtcOffset& offset) {
    std::vector<TimeTick> ticks;
    if (stepMs <= 0 || endMs < startMs) return ticks;
    const std::vector<Stretch> stretches = Stretches(startMs, endMs, offset);
    for (std::size_t i = 0; i < stretches.size() && ticks.size() < kMaxTimeTicks; ++i) {
        // In a stretch local time is UTC moved by its offset: the ticks are evenly apart.
        const std::int64_t from = stretches[i].startMs;
        const std::int64_t until = i + 1 < stretches.size() ? stretches[i + 1].startMs : endMs + 1;
        const std::int64_t o = stretches[i].offsetMs;
        // The first local multiple of the step at or after the stretch's start, found as a ceiling
        // through a negated floor. With offset 1 h, step 1 h and a start of 10:20 UTC, local time
        // is 11:20, so the first tick is local 12:00, which is 11:00 UTC.
        for (std::int64_t local = -FloorDiv(-(from + o), stepMs) * stepMs; local - o < until; local += stepMs) {
            if (ticks.size() == kMaxTimeTicks) break;
            ticks.push_back({local - o, TickLabel(local, stepMs)});
        }
    }
    return ticks;
}

std::string LocalClockText(std::int64_t utcMs, const UtcOffset& offset) {
    // The moment is floored to its second so the label never rounds up, and a step of 1000 selects
    // the "HH:mm:ss" form.
    return TickLabel(FloorDiv(utcMs + offset(utcMs), 1000) * 1000, 1000);
}
