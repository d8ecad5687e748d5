// The trend's plot model as tables: time ticks across midnight and clock changes,
// the value range of a flat series, where a line breaks, what lies under the pointer at
// a line's ends, and the scene's band, marks and legend.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "frontend/trend/TrendModel.h"
#include "state/ParameterTable.h"
#include "state/ReadingFormat.h"
#include "support/TrendSeries.h"

namespace {
constexpr std::int64_t kHour = 3600000;

std::int64_t Utc(int year, unsigned month, unsigned day, int hour, int minute = 0, int second = 0) {
    return (DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second) * 1000LL;
}

// A zone whose offset is `before` until `changeMs` and `after` from then on.
UtcOffset Zone(std::int64_t changeMs, std::int64_t before, std::int64_t after) {
    return [=](std::int64_t utcMs) { return utcMs < changeMs ? before : after; };
}

// Text 7 pixels a byte, 13 high.
TrendFont FixedFont() {
    return {13, [](const std::string& text) { return static_cast<int>(text.size()) * 7; }};
}

Reading At(std::int64_t timeMs, ReadingKind kind, double value) {
    Reading r;
    r.timeMs = timeMs;
    r.kind = kind;
    r.value = value;
    return r;
}

const std::int64_t kStart = Utc(2026, 12, 11, 0, 40);

std::vector<const TrendItem*> ItemsOf(const TrendScene& scene, TrendItem::Kind kind, TrendRole role) {
    std::vector<const TrendItem*> found;
    for (const TrendItem& item : scene.items) {
        if (item.kind == kind && item.role == role) found.push_back(&item);
    }
    return found;
}
}  // namespace

TEST(TrendAxes, ticks_fall_on_round_local_times_across_midnight_and_clock_changes) {
    const std::int64_t spring = Utc(2026, 3, 29, 1);  // 02:00 CET becomes 03:00 CEST
    const std::int64_t autumn = Utc(2026, 10, 25, 1);  // 03:00 CEST becomes 02:00 CET
    struct Case {
        const char* name;
        UtcOffset zone;
        std::int64_t startMs, endMs, stepMs;
        std::vector<std::string> labels;
        std::int64_t firstMs;
    };
    const Case cases[] = {
        {"ten minutes over midnight", Zone(0, kHour, kHour), Utc(2026, 12, 11, 22, 48), Utc(2026, 12, 11, 23, 21), 600000,
         {"23:50", "00:00", "00:10", "00:20"}, Utc(2026, 12, 11, 22, 50)},
        {"hours over midnight show the new day's date", Zone(0, kHour, kHour), Utc(2026, 12, 11, 20, 30),
         Utc(2026, 12, 12, 1, 30), kHour, {"22:00", "23:00", "12.12.", "01:00", "02:00"}, Utc(2026, 12, 11, 21)},
        {"seconds", Zone(0, 0, 0), Utc(2026, 12, 11, 9, 59, 41), Utc(2026, 12, 11, 10, 0, 20), 15000,
         {"09:59:45", "10:00:00", "10:00:15"}, Utc(2026, 12, 11, 9, 59, 45)},
        {"spring: no 02:00", Zone(spring, kHour, 2 * kHour), Utc(2026, 3, 28, 23), Utc(2026, 3, 29, 3), kHour,
         {"29.03.", "01:00", "03:00", "04:00", "05:00"}, Utc(2026, 3, 28, 23)},
        {"autumn: 02:00 twice", Zone(autumn, 2 * kHour, kHour), Utc(2026, 10, 24, 22), Utc(2026, 10, 25, 3), kHour,
         {"25.10.", "01:00", "02:00", "02:00", "03:00", "04:00"}, Utc(2026, 10, 24, 22)},
        {"six hours stay on local midnight after the change", Zone(autumn, 2 * kHour, kHour), Utc(2026, 10, 24, 12),
         Utc(2026, 10, 26, 0), 6 * kHour, {"18:00", "25.10.", "06:00", "12:00", "18:00", "26.10."}, Utc(2026, 10, 24, 16)},
        {"half-hour zone", Zone(0, 5 * kHour + kHour / 2, 5 * kHour + kHour / 2), Utc(2026, 12, 11, 4),
         Utc(2026, 12, 11, 7), kHour, {"10:00", "11:00", "12:00"}, Utc(2026, 12, 11, 4, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TimeTick> ticks = TimeTicks(c.startMs, c.endMs, c.stepMs, c.zone);
        std::vector<std::string> labels;
        for (const TimeTick& tick : ticks) labels.push_back(tick.label);
        EXPECT_EQ(labels, c.labels);
        ASSERT_FALSE(ticks.empty());
        EXPECT_EQ(ticks.front().timeMs, c.firstMs);
        for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_LT(ticks[i - 1].timeMs, ticks[i].timeMs);
    }
    // A step far too fine for the window is cut short, never a hang; a window of
    // decades (a clock once set wrong) asks the zone a bounded number of times.
    EXPECT_EQ(TimeTicks(0, 100 * 86400000LL, 10000, Zone(0, 0, 0)).size(), kMaxTimeTicks);
    int asked = 0;
    const UtcOffset counted = [&](std::int64_t) {
        ++asked;
        return std::int64_t{0};
    };
    EXPECT_FALSE(TimeTicks(0, Utc(2026, 1, 1, 0), 30 * 86400000LL, counted).empty());
    EXPECT_LE(asked, 2100);
    EXPECT_EQ(RoundTimeStep(70000), 120000);
    EXPECT_EQ(RoundTimeStep(2 * 86400000LL + 1), 3 * 86400000LL);
}

TEST(TrendAxes, the_systems_offset_follows_its_zone_rules) {
#ifdef _WIN32
    GTEST_SKIP() << "the zone is the Windows installation's own; TZ rules are the C library's on Linux";
#else
    const char* was = std::getenv("TZ");
    const std::string kept = was ? was : "";
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    EXPECT_EQ(SystemUtcOffsetMs(Utc(2026, 3, 29, 0, 59, 59)), kHour);
    EXPECT_EQ(SystemUtcOffsetMs(Utc(2026, 3, 29, 1)), 2 * kHour);
    EXPECT_EQ(SystemUtcOffsetMs(Utc(2026, 12, 31, 23, 30) + 999), kHour);
    EXPECT_EQ(LocalClockText(Utc(2026, 12, 31, 23, 30, 5) + 999, SystemUtcOffsetMs), "00:30:05");
    if (was) {
        setenv("TZ", kept.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
#endif
}

TEST(TrendAxes, a_flat_series_gets_a_range_around_it) {
    const ValueRange none{20, 60, 10};
    struct Case {
        double low, high, least;
        ValueRange expected;
    };
    const Case cases[] = {
        {35, 35, 4, {32, 38, 1}},      // a temperature that never moves
        {24, 24, 1, {23, 25, 0.5}},    // a steady supply
        {0, 0, 4, {-3, 3, 1}},
        {-10, -10, 4, {-13, -7, 1}},
        {30, 50, 4, {25, 55, 5}},      // wide enough: a little room only
        {23.9, 24.1, 1, {23, 25, 0.5}},
        {1, 0, 4, none},               // nothing to fit
        {-HUGE_VAL, HUGE_VAL, 4, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + " .. " + std::to_string(c.high));
        const ValueRange range = FitValueRange(c.low, c.high, c.least, none);
        EXPECT_DOUBLE_EQ(range.low, c.expected.low);
        EXPECT_DOUBLE_EQ(range.high, c.expected.high);
        EXPECT_DOUBLE_EQ(range.step, c.expected.step);
    }
    // Numbers beyond a double's whole steps still give a bounded axis.
    const ValueRange huge = FitValueRange(1e17, 1e17, 4, none);
    EXPECT_LE(huge.Steps(), 50);
    const ValueRange aroundZero = FitValueRange(-0.2, 0.2, 0.1, none);  // -0.3 ... 0.3
    EXPECT_EQ(aroundZero.At(3), 0.0);  // zero, not what rounding left of it ("-0.0")

}

// Steady values (31 °C, 24.0 V): each line in a band of its own, the temperature's above
// the voltage's, neither in the middle, so that neither hides the other.
TEST(TrendModel, steady_lines_lie_apart_and_off_the_middle) {
    TrendModel model(FixedFont(), Zone(0, 0, 0));
    model.SetSize(800, 400);
    std::vector<Reading> steady;
    for (int s = 0; s < 120; s += 6) {
        steady.push_back(At(kStart + s * 1000LL, ReadingKind::Temperature, 31));
        steady.push_back(At(kStart + s * 1000LL + 2000, ReadingKind::SupplyVoltage, 24.0));
    }
    model.SetReadings(steady, kStart + 120000);
    const TrendRect area = model.Area();
    const double t = model.TemperatureY(31), v = model.VoltageY(24);
    EXPECT_GT(v - t, area.height / 4) << t << " " << v;
    EXPECT_LT(t, area.top + area.height * 0.4);
    EXPECT_GT(v, area.top + area.height * 0.6);
    EXPECT_GT(t, area.top);
    EXPECT_LT(v, area.Bottom());
}

// The read-out at a change mark says what changed, on a line of its own; a picture's
// title names the unit, the span and the days shown.
TEST(TrendModel, a_mark_says_what_changed_and_the_title_names_unit_span_and_days) {
    TrendModel model(FixedFont(), Zone(0, 0, 0));
    model.SetSize(900, 400);
    Reading current = At(kStart + 60000, ReadingKind::Written, 6000);
    current.parameter = ParamCurrent;
    model.SetReadings({At(kStart + 50000, ReadingKind::Temperature, 31), current, At(kStart + 62000, ReadingKind::Stopped, 0)},
                      kStart + 120000);
    const TrendRect area = model.Area();
    const std::string described = model.Describe(model.At(model.XOf(kStart + 60000), area.top + area.height / 2));
    EXPECT_NE(described.find("Temperature [\u00b0C]: 31\nCurrent [mA] set to 6000   Stopped"), std::string::npos)
        << described;

    auto title = [&] {
        for (const TrendItem& item : model.Scene().items) {
            if (item.kind == TrendItem::Kind::Text && item.text.rfind("ZL-500-40K", 0) == 0) return item;
        }
        return TrendItem{};
    };
    EXPECT_EQ(title().text, "");
    model.SetTitle("ZL-500-40K");
    EXPECT_EQ(title().text, "ZL-500-40K   Last 10 minutes   11.12.2026");
    EXPECT_LT(title().points[0].y, model.Area().top);
    EXPECT_GT(model.Area().top, area.top);  // the legend made room for it
    model.SetReadings({At(kStart - 3 * kHour, ReadingKind::Temperature, 31), At(kStart, ReadingKind::Temperature, 31)},
                      kStart);
    model.SetSpan(TrendSpan::All);
    EXPECT_EQ(title().text, "ZL-500-40K   All   10.12.2026 - 11.12.2026");
}

TEST(TrendModel, a_line_breaks_after_a_pause_of_more_than_30_seconds) {
    struct Case {
        const char* name;
        std::vector<int> seconds;  // temperature readings at these seconds
        std::vector<std::size_t> pieces;  // points in each piece of line
    };
    const Case cases[] = {
        {"polls 6 s apart", {0, 6, 12, 18}, {4}},
        {"a pause of 30 s", {0, 6, 36, 42}, {4}},
        {"a pause of 31 s", {0, 6, 37, 43}, {2, 2}},
        {"a lone reading between pauses is a dot", {0, 6, 60, 120, 126}, {2, 1, 2}},
        {"the clock set back", {0, 6, 3, 9}, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Reading> readings;
        for (int s : c.seconds) {
            readings.push_back(At(kStart + s * 1000LL, ReadingKind::Temperature, 30 + s));
            readings.push_back(At(kStart + s * 1000LL + 2000, ReadingKind::Error, 0));  // no line of its own
        }
        TrendModel model(FixedFont(), Zone(0, 0, 0));
        model.SetSize(800, 400);
        model.SetReadings(readings, kStart);
        const TrendScene scene = model.Scene();
        std::vector<std::size_t> pieces;
        for (const TrendItem* line : ItemsOf(scene, TrendItem::Kind::Polyline, TrendRole::Temperature)) {
            EXPECT_TRUE(line->clipped);
            pieces.push_back(line->points.size());
        }
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_TRUE(ItemsOf(scene, TrendItem::Kind::Polyline, TrendRole::Voltage).empty());
    }
}

// Temperature every 6 s from 0 to 60 s, a pause, then from 120 s to 180 s; started at
// 120 s.
TEST(TrendModel, under_the_pointer_at_a_lines_ends) {
    std::vector<Reading> readings;
    for (int s = 0; s <= 180; s += 6) {
        if (s > 60 && s < 120) continue;
        if (s == 120) readings.push_back(At(kStart + s * 1000LL, ReadingKind::Started, 0));
        readings.push_back(At(kStart + s * 1000LL, ReadingKind::Temperature, s));
    }
    TrendModel model(FixedFont(), Zone(0, 0, 0));
    model.SetSize(800, 400);
    model.SetReadings(readings, kStart + 180000);  // the last 10 minutes
    const double middle = model.Area().top + model.Area().height / 2;
    auto x = [&](double seconds) { return model.XOf(kStart + static_cast<std::int64_t>(seconds * 1000)); };
    struct Case {
        const char* name;
        double x;
        int temperature;  // -1: none claimed
        bool mark;
    };
    const Case cases[] = {
        {"the first point's pixel", std::floor(x(0)), 0, false},
        {"three pixels before the first point", std::floor(x(0)) - 3, 0, false},
        {"the pixel before the first piece's last point", std::floor(x(60)) - 1, 54, false},
        {"the last point's pixel", std::floor(x(60)), 60, false},
        {"in the pause, within 30 s of the line's end", x(85), 60, false},
        {"in the pause, beyond 30 s", x(95), -1, false},
        {"three pixels before the second piece, where the start is", std::floor(x(120)) - 3, 120, true},
        {"ten pixels before it", std::floor(x(120)) - 10, -1, false},
        {"the newest point's pixel", std::floor(x(180)), 180, false},
        {"right of the newest, in the room after it", model.Area().Right(), 180, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrendHit hit = model.At(c.x, middle);
        EXPECT_TRUE(hit.inArea);
        EXPECT_EQ(hit.taken[0], c.temperature >= 0);
        if (hit.taken[0] && c.temperature >= 0) {
            EXPECT_EQ(hit.values[0].value, c.temperature);
        }
        EXPECT_FALSE(hit.taken[1]);
        EXPECT_EQ(hit.marks.size(), c.mark ? 1u : 0u);
    }
    const std::string described = model.Describe(model.At(std::floor(x(120)) - 3, middle));
    EXPECT_EQ(described.substr(8), "   Temperature [\u00b0C]: 120\nStarted") << described;
    // Outside the plot nothing is under the pointer.
    EXPECT_FALSE(model.At(model.Area().left - 1, middle).inArea);
    EXPECT_FALSE(model.At(x(30), model.Area().top - 1).inArea);
    EXPECT_EQ(model.Describe(model.At(x(30), model.Area().Bottom() + 1)), "");
}

// The error band from the first error to the 0 after it, a mark's line and flag, the
// legend's six entries, the pointer's line; colours by role.
TEST(TrendModel, the_scene_holds_the_band_the_marks_and_the_legend) {
    std::vector<Reading> readings;
    for (int s = 0; s <= 300; s += 2) {
        const ReadingKind kind = static_cast<ReadingKind>(s / 2 % 3);
        readings.push_back(At(kStart + s * 1000LL, kind,
                              kind == ReadingKind::Error ? (s >= 150 && s < 210 ? 1 : 0) : kind == ReadingKind::Temperature ? 40 : 24));
    }
    Reading changed = At(kStart + 240000, ReadingKind::Written, 2500);
    changed.parameter = ParamCurrent;
    readings.push_back(changed);
    TrendModel model(FixedFont(), Zone(0, 0, 0));
    model.SetSize(900, 400);
    model.SetColors({250, 250, 250, 255}, {10, 10, 10, 255});
    model.SetReadings(readings, kStart + 300000);
    model.SetPointer(500);
    const TrendScene scene = model.Scene();

    // Error, read every 6 s, is 1 first at 154 s and 0 again first at 214 s.
    const auto bands = ItemsOf(scene, TrendItem::Kind::Fill, TrendRole::ErrorBand);
    ASSERT_EQ(bands.size(), 2u);  // the band and the legend's swatch
    EXPECT_DOUBLE_EQ(bands[0]->rect.left, model.XOf(kStart + 154000));
    EXPECT_DOUBLE_EQ(bands[0]->rect.Right(), model.XOf(kStart + 214000));
    EXPECT_DOUBLE_EQ(bands[0]->rect.height, scene.area.height);
    EXPECT_EQ(scene.Color(TrendRole::ErrorBand).alpha, 80);

    const auto marks = ItemsOf(scene, TrendItem::Kind::Line, TrendRole::Changed);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->stroke, TrendStroke::Dashed);
    EXPECT_DOUBLE_EQ(marks[0]->points[0].x, model.XOf(kStart + 240000));
    EXPECT_EQ(ItemsOf(scene, TrendItem::Kind::Shape, TrendRole::Changed).size(), 1u);

    std::vector<std::string> legend;
    for (const TrendItem* text : ItemsOf(scene, TrendItem::Kind::Text, TrendRole::Text)) {
        if (text->points[0].y < scene.area.top) legend.push_back(text->text);
    }
    EXPECT_EQ(legend, (std::vector<std::string>{"Temperature", "Supply voltage", "Error", "Start", "Stop", "Change"}));

    EXPECT_EQ(scene.items.front().role, TrendRole::Ground);
    EXPECT_EQ(scene.Color(TrendRole::Ground).red, 250);
    EXPECT_EQ(scene.Color(TrendRole::Grid).red, 10);
    EXPECT_EQ(scene.Color(TrendRole::Grid).alpha, 40);
    const auto pointer = ItemsOf(scene, TrendItem::Kind::Line, TrendRole::Text);
    ASSERT_EQ(pointer.size(), 1u);
    EXPECT_EQ(pointer[0]->stroke, TrendStroke::Dotted);
    EXPECT_DOUBLE_EQ(pointer[0]->points[0].x, 500);

    // A narrow plot wraps its legend into more rows and moves the plot down for it.
    const double top = scene.area.top;
    model.SetSize(400, 400);
    EXPECT_GT(model.Area().top, top);
}

// The CSV file's bytes: a byte-order mark and CR LF for Windows' spreadsheets, neither
// for Linux's; times on the local clock with their offset, also across a clock change
// (01:00 UTC on 2026-10-25 in Central Europe), the same instants as the readings.
TEST(TrendCsv, bytes_for_each_systems_spreadsheets_in_local_time_with_the_offset) {
    const std::int64_t change = Utc(2026, 10, 25, 1);
    Reading current = At(change + 5000, ReadingKind::Written, 6000);
    current.parameter = ParamCurrent;
    const std::vector<Reading> readings = {At(change - 1000, ReadingKind::Temperature, 31),
                                           At(change, ReadingKind::SupplyVoltage, 24),
                                           current,
                                           At(change + 6000, ReadingKind::Started, 0)};
    const UtcOffset berlin = Zone(change, 2 * kHour, kHour);
    const std::string lines[] = {
        "time,temperature_c,supply_voltage_v,error,event",
        "2026-10-25T02:59:59+02:00,31,,,",
        "2026-10-25T02:00:00+01:00,,24.0,,",
        "2026-10-25T02:00:05+01:00,,,,Current [mA] set to 6000",
        "2026-10-25T02:00:06+01:00,,,,Started",
    };
    const struct {
        CsvConvention convention;
        const char* mark;
        const char* end;
    } cases[] = {{{true, "\r\n"}, "\xEF\xBB\xBF", "\r\n"}, {{false, "\n"}, "", "\n"}};
    for (const auto& c : cases) {
        std::string file = c.mark;
        for (const std::string& line : lines) file += line + c.end;
        EXPECT_EQ(TrendCsv(readings, c.convention, berlin), file);
    }
#ifdef _WIN32
    EXPECT_TRUE(kSystemCsv.byteOrderMark);
    EXPECT_STREQ(kSystemCsv.lineEnd, "\r\n");
#else
    EXPECT_FALSE(kSystemCsv.byteOrderMark);
    EXPECT_STREQ(kSystemCsv.lineEnd, "\n");
#endif
}

// What a screen reader gets for the plot: the span in words, with each series' latest,
// lowest and highest value and the marks, the newest few of many.
TEST(TrendModel, the_span_in_words_gives_each_series_range_and_the_marks) {
    std::vector<Reading> busy = {At(kStart, ReadingKind::Temperature, 31)};
    for (int i = 1; i <= 12; ++i) busy.push_back(At(kStart + i * 1000, i % 2 ? ReadingKind::Started : ReadingKind::Stopped, 0));
    struct Case {
        const char* name;
        std::vector<Reading> readings;
        TrendSpan span;
        std::string said;
    };
    const Case cases[] = {
        {"the whole session", trend_series::Series(), TrendSpan::All,
         "All, 00:40:00 to 00:47:30. Temperature [\u00b0C]: latest 50, lowest 30, highest 50. Supply voltage [V]: latest "
         "24.0, lowest 24.0, highest 24.0. Error: latest 0, lowest 0, highest 1. Marks: Started at 00:41:00, Current [mA] "
         "set to 2500 at 00:44:00."},
        {"only what the span shows", {At(kStart - 2 * kHour, ReadingKind::Temperature, 80), At(kStart, ReadingKind::Temperature, 31)},
         TrendSpan::Hour, "Last hour, 23:40:00 to 00:40:00. Temperature [\u00b0C]: latest 31, lowest 31, highest 31."},
        {"nothing read", {}, TrendSpan::TenMinutes, "Last 10 minutes, 00:30:00 to 00:40:00. No readings."},
        {"the newest ten marks", busy, TrendSpan::TenMinutes,
         "Last 10 minutes, 00:30:12 to 00:40:12. Temperature [\u00b0C]: latest 31, lowest 31, highest 31. Marks: 2 earlier, "
         "then Started at 00:40:03, Stopped at 00:40:04, Started at 00:40:05, Stopped at 00:40:06, Started at 00:40:07, "
         "Stopped at 00:40:08, Started at 00:40:09, Stopped at 00:40:10, Started at 00:40:11, Stopped at 00:40:12."},
    };
    for (const Case& c : cases) {
        TrendModel model(FixedFont(), Zone(0, 0, 0));
        model.SetSize(900, 400);
        model.SetReadings(c.readings, kStart);
        model.SetSpan(c.span);
        EXPECT_EQ(model.DescribeSpan(), c.said) << c.name;
    }
}

// The keyboard steps the cursor line from reading to reading; its read-out is the
// pointer's at the same place, and the mouse takes the line back.
TEST(TrendModel, the_keyboard_steps_the_cursor_through_the_readings) {
    TrendModel model(FixedFont(), Zone(0, 0, 0));
    model.SetSize(900, 400);
    model.SetReadings(trend_series::Series(), kStart);
    model.SetSpan(TrendSpan::All);
    EXPECT_EQ(model.DescribeCursor(), "");
    struct Case {
        TrendStep step;
        bool moved;
        const char* time;  // where the line lands, as the read-out begins
    };
    const Case steps[] = {
        {TrendStep::Previous, true, "00:47:30"},  // from no cursor: the newest
        {TrendStep::Previous, true, "00:47:28"},  {TrendStep::Next, true, "00:47:30"},
        {TrendStep::Next, false, "00:47:30"},     {TrendStep::First, true, "00:40:00"},
        {TrendStep::Previous, false, "00:40:00"}, {TrendStep::Next, true, "00:40:02"},
        {TrendStep::Last, true, "00:47:30"},
    };
    for (const Case& s : steps) {
        EXPECT_EQ(model.Step(s.step), s.moved) << s.time;
        const std::string readOut = model.DescribeCursor();
        EXPECT_EQ(readOut.substr(0, 8), s.time);
        const TrendScene scene = model.Scene();
        std::vector<const TrendItem*> lines;
        for (const TrendItem& item : scene.items) {
            if (item.kind == TrendItem::Kind::Line && item.stroke == TrendStroke::Dotted) lines.push_back(&item);
        }
        ASSERT_EQ(lines.size(), 1u) << s.time;
        const double x = lines[0]->points[0].x;
        const std::string hovered = model.Describe(model.At(x, model.Area().top + 1));
        // The same values (the pointer's pixel starts a moment before the reading).
        ASSERT_GT(readOut.size(), 8u) << s.time;
        EXPECT_EQ(hovered.substr(std::min<std::size_t>(8, hovered.size())), readOut.substr(8)) << s.time;
    }
    // Across the pause and onto a mark.
    model.Step(TrendStep::First);
    while (model.DescribeCursor().rfind("00:45:00", 0) != 0) ASSERT_TRUE(model.Step(TrendStep::Next));
    model.Step(TrendStep::Next);
    EXPECT_EQ(model.DescribeCursor().substr(0, 8), "00:46:40");
    model.Step(TrendStep::First);
    for (int i = 0; i < 30; ++i) model.Step(TrendStep::Next);
    EXPECT_NE(model.DescribeCursor().find("\nStarted"), std::string::npos) << model.DescribeCursor();
    model.SetPointer(100);
    EXPECT_FALSE(model.HasCursor());
    EXPECT_EQ(model.DescribeCursor(), "");
}
