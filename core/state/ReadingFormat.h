#pragma once
// The readings of the status store as text: CSV (one reading a line, under a header)
// for the trend's files, whole samples of the three polls as CSV, JSON and plain lines
// for zl-cli monitor, and the words of an event. Times in the trend's file are ISO 8601
// local time with its offset, as the window shows them; zl-cli's are ISO 8601 UTC; the
// plain line speaks the window's words in local time.
#include <cstdint>
#include <string>
#include <vector>

#include "state/Readings.h"

extern const char kReadingsCsvHeader[];
extern const char kSampleCsvHeader[];

// One read of each of the three polled values, back to back: a row a spreadsheet can
// plot. A value the controller gave no number for is missing.
struct StatusSample {
    std::int64_t timeMs = 0;  // when the first read began
    bool taken[3] = {false, false, false};  // Temperature, SupplyVoltage, Error
    Reading readings[3];
};

// Days since 1970-01-01 and the civil date, for any day and without the C library's
// shared state.
void CivilFromDays(std::int64_t days, int* year, unsigned* month, unsigned* day);
std::int64_t DaysFromCivil(int year, unsigned month, unsigned day);

// "2026-12-11T01:40:02Z"
std::string IsoTimeUtc(std::int64_t timeMs);
// The same moment as local time `offsetMs` ahead of UTC: "2026-12-11T02:40:02+01:00".
std::string IsoTimeLocal(std::int64_t timeMs, std::int64_t offsetMs);
// The value as the window shows it: temperature and error as read, volts with one decimal.
std::string ReadingValueText(const Reading& reading);
// An event in the status bar's words ("Current [mA] set to 2500", "Started"); empty
// for a poll.
std::string EventText(const Reading& reading);
// The window's name of what a poll read ("Temperature [°C]"); empty for an event.
std::string ReadingCaption(ReadingKind kind);

// Its time in local time `offsetMs` ahead of UTC; no line end.
std::string CsvLine(const Reading& reading, std::int64_t offsetMs);

// A sample's row under kSampleCsvHeader, its JSON object (a missing value null) and
// its plain line ("2026-12-11 02:40:02  Temperature [°C]: 35  Supply voltage [V]:
// 24.0  Error: 0", a missing value left out); no line end.
std::string CsvLine(const StatusSample& sample);
std::string JsonLine(const StatusSample& sample);
std::string TextLine(const StatusSample& sample);
