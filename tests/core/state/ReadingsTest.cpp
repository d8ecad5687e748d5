// The status store (bounds, order, a reader beside the writer) and the readings as
// CSV, JSON and plain lines.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "session/StatusPoll.h"
#include "state/ParameterTable.h"
#include "state/ReadingFormat.h"
#include "state/Readings.h"

namespace {
// Builds a reading with only time, kind and value set; every other field keeps its default.
Reading Poll(ReadingKind kind, double value, std::int64_t timeMs = 0) {
    Reading r;
    r.timeMs = timeMs;
    r.kind = kind;
    r.value = value;
    return r;
}
}  // namespace

TEST(ReadingStore, keeps_the_newest_in_order_and_lets_the_oldest_go) {
    ReadingStore store;
    EXPECT_TRUE(store.Snapshot().empty());
    for (int i = 0; i < 3; ++i) store.Add(Poll(ReadingKind::Temperature, i, 1000 + i));
    std::vector<Reading> kept = store.Snapshot();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].timeMs, 1000);
    EXPECT_EQ(kept[2].value, 2);

    // A day of polls at one every two seconds fits, with room for the events.
    static_assert(kReadingCapacity >= 86400 / 2 + 10000);
    // Values 0 to total-1 go in and only the newest kReadingCapacity stay, so the oldest kept is
    // total - kReadingCapacity, which is 1234.
    const long total = static_cast<long>(kReadingCapacity) + 1234;
    for (long i = 3; i < total; ++i) store.Add(Poll(ReadingKind::Error, static_cast<double>(i), 1000 + i));
    kept = store.Snapshot();
    ASSERT_EQ(kept.size(), kReadingCapacity);
    EXPECT_EQ(kept.front().value, 1234);
    EXPECT_EQ(kept.back().value, total - 1);
    for (std::size_t i = 1; i < kept.size(); ++i) ASSERT_EQ(kept[i].value, kept[i - 1].value + 1);
    // Added counts every reading ever stored, including the 1234 that were pushed out.
    EXPECT_EQ(store.Added(), static_cast<std::uint64_t>(total));

    // An event carries the parameter it names, a field that Poll leaves at its default.
    Reading event;
    event.kind = ReadingKind::Written;
    event.parameter = ParamCurrent;
    event.value = 2500;
    store.Add(event);
    EXPECT_EQ(store.Snapshot().back().kind, ReadingKind::Written);
    EXPECT_EQ(store.Snapshot().back().parameter, ParamCurrent);
}

// Readers take whole readings in order while the writer laps the ring; the writer
// never waits for them.
TEST(ReadingStore, readers_see_whole_readings_while_the_writer_wraps) {
    ReadingStore store;
    std::atomic<bool> done{false};
    // Each reading's time is twice its value, so a reading copied while it was being overwritten
    // would break that pairing.
    std::thread writer([&] {
        for (long i = 0; i < 3 * static_cast<long>(kReadingCapacity); ++i) {
            store.Add(Poll(ReadingKind::Temperature, static_cast<double>(i), i * 2));
        }
        done = true;
    });
    int snapshots = 0;
    // The snapshots == 0 test forces at least one snapshot even if the writer finishes before the
    // first pass.
    while (!done || snapshots == 0) {
        const std::vector<Reading> kept = store.Snapshot();
        ++snapshots;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            ASSERT_EQ(kept[i].timeMs, static_cast<std::int64_t>(kept[i].value) * 2);  // never half old, half new
            if (i > 0) {
                // Values rise strictly within one snapshot, so no copy mixes readings from two
                // laps of the ring.
                ASSERT_LT(kept[i - 1].value, kept[i].value);
            }
        }
    }
    writer.join();
    EXPECT_EQ(store.Snapshot().size(), kReadingCapacity);
}

// Times are floored to the whole second: 999 ms stays at the epoch, and -1 ms falls back to the
// previous day rather than rounding toward zero. The 2000 and 2024 cases land on leap days.
TEST(ReadingFormat, iso_times_in_utc_across_the_calendar) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {999, "1970-01-01T00:00:00Z"},
        {-1, "1969-12-31T23:59:59Z"},
        {951782400000, "2000-02-29T00:00:00Z"},
        {1709251199000, "2024-02-29T23:59:59Z"},
        {1796951402500, "2026-12-11T01:10:02Z"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(IsoTimeUtc(ms), text) << ms;
}

// The same instant on the local clock, with the offset that makes it UTC again.
TEST(ReadingFormat, iso_times_in_local_time_with_their_offset) {
    // The offset is added to the instant before formatting. 1797122019000 ms with -19800000 ms
    // (minus 5 h 30 min) crosses back over midnight, and -1 ms with +2 h gives 01:59:59 on the
    // epoch day. Fractions of a second are dropped.
    const struct {
        std::int64_t ms, offsetMs;
        const char* text;
    } cases[] = {
        {1797122019000, 3600000, "2026-12-13T01:33:39+01:00"},
        {1797122019999, 0, "2026-12-13T00:33:39+00:00"},
        {1797122019000, -19800000, "2026-12-12T19:03:39-05:30"},  // back over midnight
        {1797122019000, 20700000, "2026-12-13T06:18:39+05:45"},
        {-1, 7200000, "1970-01-01T01:59:59+02:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(IsoTimeLocal(c.ms, c.offsetMs), c.text) << c.ms << " " << c.offsetMs;
}

// The trend's CSV: a reading a line, an event in the status bar's words.
TEST(ReadingFormat, each_reading_as_a_csv_line_and_an_event_in_words) {
    Reading written;
    written.timeMs = 1796949602000;
    written.kind = ReadingKind::Written;
    written.parameter = ParamCurrent;
    written.value = 2500;
    Reading source = written;
    source.parameter = ParamTriggerSource;
    source.value = 1;
    struct Case {
        Reading reading;
        const char* csv;
        const char* words;  // the value as the window shows it, or the event's words
    };
    // Temperature shows only the digits it needs, supply voltage shows 23.95 as 24.0 with one
    // decimal, and trigger source value 1 reads as external.
    const Case cases[] = {
        {Poll(ReadingKind::Temperature, 35, 1796949602000), "2026-12-11T01:40:02+01:00,35,,,", "35"},
        {Poll(ReadingKind::Temperature, 35.5, 1796949602000), "2026-12-11T01:40:02+01:00,35.5,,,", "35.5"},
        {Poll(ReadingKind::SupplyVoltage, 23.95, 1796949602000), "2026-12-11T01:40:02+01:00,,24.0,,", "24.0"},
        {Poll(ReadingKind::Error, 3, 1796949602000), "2026-12-11T01:40:02+01:00,,,3,", "3"},
        {written, "2026-12-11T01:40:02+01:00,,,,Current [mA] set to 2500", "Current [mA] set to 2500"},
        {source, "2026-12-11T01:40:02+01:00,,,,Trigger source set to external", "Trigger source set to external"},
        {Poll(ReadingKind::Started, 0, 1796949602000), "2026-12-11T01:40:02+01:00,,,,Started", "Started"},
        {Poll(ReadingKind::Stopped, 0, 1796949602000), "2026-12-11T01:40:02+01:00,,,,Stopped", "Stopped"},
    };
    EXPECT_STREQ(kReadingsCsvHeader, "time,temperature_c,supply_voltage_v,error,event");
    for (const Case& c : cases) {
        // The offset of 3600000 ms puts every time at +01:00, one hour ahead of the UTC instant.
        EXPECT_EQ(CsvLine(c.reading, 3600000), c.csv);
        // The poll kinds must sort at or before Error in ReadingKind, because every later kind is
        // formatted as an event.
        const bool poll = c.reading.kind <= ReadingKind::Error;
        EXPECT_EQ(poll ? ReadingValueText(c.reading) : EventText(c.reading), c.words);
    }
}

// zl-cli monitor's rows: the three values of a sample side by side, a value the
// controller gave no number for empty (CSV), null (JSON) or left out (plain line).
TEST(ReadingFormat, a_sample_as_one_csv_json_and_plain_row) {
    // taken marks which of the three values the controller supplied. The values themselves are
    // always filled, so only taken decides whether one is printed.
    auto sample = [](bool t, bool v, bool e) {
        StatusSample s;
        s.timeMs = 1796949602000;
        const bool taken[3] = {t, v, e};
        const Reading values[3] = {Poll(ReadingKind::Temperature, 35.5), Poll(ReadingKind::SupplyVoltage, 23.95),
                                   Poll(ReadingKind::Error, 1)};
        for (int i = 0; i < 3; ++i) {
            s.taken[i] = taken[i];
            s.readings[i] = values[i];
        }
        return s;
    };
    struct Case {
        StatusSample sample;
        const char* csv;
        const char* json;
        const char* words;  // the plain line after its time
    };
    // Sample rows use UTC with a Z, unlike the trend CSV. A missing value gives an empty CSV
    // field, a JSON null, or no label at all in the plain line.
    const Case cases[] = {
        {sample(true, true, true), "2026-12-11T00:40:02Z,35.5,24.0,1",
         R"({"time":"2026-12-11T00:40:02Z","temperature":35.5,"supply_voltage":24.0,"error":1})",
         "  Temperature [\u00b0C]: 35.5  Supply voltage [V]: 24.0  Error: 1"},
        {sample(false, true, true), "2026-12-11T00:40:02Z,,24.0,1",
         R"({"time":"2026-12-11T00:40:02Z","temperature":null,"supply_voltage":24.0,"error":1})",
         "  Supply voltage [V]: 24.0  Error: 1"},
        {sample(true, false, false), "2026-12-11T00:40:02Z,35.5,,",
         R"({"time":"2026-12-11T00:40:02Z","temperature":35.5,"supply_voltage":null,"error":null})",
         "  Temperature [\u00b0C]: 35.5"},
    };
    EXPECT_STREQ(kSampleCsvHeader, "time,temperature_c,supply_voltage_v,error");
    for (const Case& c : cases) {
        EXPECT_EQ(CsvLine(c.sample), c.csv);
        EXPECT_EQ(JsonLine(c.sample), c.json);
        // TextLine uses the local clock, which differs between machines, so the exact time is not
        // compared. Only the separator positions and the text after the 19-character stamp are
        // checked.
        const std::string line = TextLine(c.sample);
        // "2026-12-11 00:40:02" in local time, then the words.
        ASSERT_GT(line.size(), 19u);
        EXPECT_EQ(line.substr(19), c.words);
        EXPECT_EQ(line[4], '-');
        EXPECT_EQ(line[13], ':');
    }
}

// The civil calendar both ways, across leap days and centuries.
TEST(ReadingFormat, days_and_civil_dates_both_ways) {
    // DaysFromCivil and CivilFromDays must be inverses. Days count from 1970-01-01, 2100-03-01
    // follows 2100-02-28 because 2100 is not a leap year, and day -719468 is 0000-03-01.
    struct Case {
        std::int64_t days;
        int year;
        unsigned month, day;
    };
    const Case cases[] = {
        {0, 1970, 1, 1}, {-1, 1969, 12, 31}, {11016, 2000, 2, 29}, {19782, 2024, 2, 29},
        {20798, 2026, 12, 11}, {47541, 2100, 3, 1}, {-719468, 0, 3, 1},
    };
    for (const Case& c : cases) {
        int year;
        unsigned month, day;
        CivilFromDays(c.days, &year, &month, &day);
        EXPECT_EQ(year, c.year) << c.days;
        EXPECT_EQ(month, c.month) << c.days;
        EXPECT_EQ(day, c.day) << c.days;
        EXPECT_EQ(DaysFromCivil(c.year, c.month, c.day), c.days) << c.days;
    }
}

TEST(ReadingFormat, only_plain_numbers_are_readings) {
    const std::pair<const char*, double> numbers[] = {{"35", 35}, {"-5", -5}, {"+7", 7}, {"24.5", 24.5}, {"0", 0}};
    // Accepted texts are digits with an optional leading sign and an optional fraction.
    for (const auto& [text, expected] : numbers) {
        double value = -1;
        EXPECT_TRUE(ParseReadingNumber(text, &value)) << text;
        EXPECT_DOUBLE_EQ(value, expected) << text;
    }
    // Refused texts are empty text, a sign or point alone, a trailing point, trailing units or
    // words, an exponent, and an overlong digit string.
    for (const char* text : {"", "-", "35 C", "n/a", "1e3", ".", "12.", "123456789012345678901"}) {
        double value = -1;
        EXPECT_FALSE(ParseReadingNumber(text, &value)) << text;
    }
}
