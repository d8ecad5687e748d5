#pragma once
// A known session for the trend's paint tests in both front ends: a unit warming from
// 30 to 50 degrees over 300 s, polled every 2 s in rotation, its supply at 24 V; error
// 1 from 150 s to 210 s; started at 60 s, Current changed at 240 s; then no polls for
// 100 s (logged out) and 50 s more at 50 degrees.
#include <cstdint>
#include <vector>

#include "state/ParameterTable.h"
#include "state/Readings.h"

namespace trend_series {
constexpr std::int64_t kStart = 1796949600000;  // 2026-12-11 00:40:00 UTC

inline Reading At(int seconds, ReadingKind kind, double value, int parameter = -1) {
    Reading r;
    r.timeMs = kStart + seconds * 1000LL;
    r.kind = kind;
    r.value = value;
    r.parameter = parameter;
    return r;
}

inline std::vector<Reading> Series() {
    std::vector<Reading> series;
    for (int s = 0; s <= 450; s += 2) {
        if (s > 300 && s < 400) continue;
        switch (s / 2 % 3) {
            case 0: series.push_back(At(s, ReadingKind::Temperature, s <= 300 ? 30 + s / 15.0 : 50)); break;
            case 1: series.push_back(At(s, ReadingKind::SupplyVoltage, 24.0)); break;
            default: series.push_back(At(s, ReadingKind::Error, s >= 150 && s < 210 ? 1 : 0)); break;
        }
        if (s == 60) series.push_back(At(s, ReadingKind::Started, 0));
        if (s == 240) series.push_back(At(s, ReadingKind::Written, 2500, ParamCurrent));
    }
    return series;
}
}  // namespace trend_series
