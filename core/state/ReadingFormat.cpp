/*
 * Turns status readings and samples into CSV, JSON and plain-text lines, using its own calendar
 * arithmetic for UTC times and the parameter display helpers for captions and event words. Times
 * are milliseconds since 1970; FloorDiv splits them into days and seconds for IsoTimeUtc.
 * IsoTimeLocal reuses IsoTimeUtc on a shifted time and swaps the trailing Z for the offset.
 * ReadingValueText formats every value, so all line formats show a value the same way.
 */
#include "state/ReadingFormat.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/LocalTime.h"
#include "state/ParameterDisplay.h"
#include "resources/StringTable.h"
#include "state/ParameterTable.h"
#include "state/TextOps.h"

const char kReadingsCsvHeader[] = "time,temperature_c,supply_voltage_v,error,event";
const char kSampleCsvHeader[] = "time,temperature_c,supply_voltage_v,error";

void CivilFromDays(std::int64_t days, int* year, unsigned* month, unsigned* day) {
    // Shifts the count to start on 0000-03-01 and splits it into 400-year eras of 146097 days, so
    // the leap day is the last day of each March-based year; days 0 gives era 4, day of era
    // 135080, year of era 369, day of year 306 and mp 10, so 1970-01-01.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    *day = dayOfYear - (153 * mp + 2) / 5 + 1;
    *month = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int>(yearOfEra + era * 400 + (*month <= 2));
}

std::int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
    // The inverse of CivilFromDays: the year moves back by one for January and February, then the
    // same era and March-based day count are used.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(y - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

namespace {
// Rounds toward minus infinity: FloorDiv(-1500, 1000) is -2, so 1.5 s before 1970 prints as
// 1969-12-31T23:59:58Z rather than a time with a negative field.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Whole numbers without a fraction; others as the controller would write them.
std::string NumberText(double value) {
    char text[40];
    // 35.0 prints "35" and 35.5 prints "35.5"; huge, infinite or NaN values go to %.6g.
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::floor(value)) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%.6g", value);
    }
    return text;
}

std::string CsvField(const std::string& text) {
    // Quotes a field only when it holds a comma, quote, CR or LF, and doubles each inner quote.
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string Loaded(unsigned id) {
    char text[100];
    LoadString(id, text, sizeof text);
    return text;
}

constexpr const char* kJsonKeys[3] = {"temperature", "supply_voltage", "error"};

std::string LocalTimeText(std::int64_t timeMs) {
    std::tm local{};
    char when[40] = "";
    if (ToLocalTime(static_cast<std::time_t>(FloorDiv(timeMs, 1000)), &local)) {
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    }
    return when;
}
}  // namespace

std::string IsoTimeUtc(std::int64_t timeMs) {
    const std::int64_t seconds = FloorDiv(timeMs, 1000);
    const std::int64_t days = FloorDiv(seconds, 86400);
    const auto inDay = static_cast<unsigned>(seconds - days * 86400);
    int year;
    unsigned month, day;
    CivilFromDays(days, &year, &month, &day);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02uZ", year, month, day, inDay / 3600,
                  inDay / 60 % 60, inDay % 60);
    return text;
}

std::string ReadingValueText(const Reading& reading) {
    if (reading.kind == ReadingKind::SupplyVoltage) {
        char text[40];
        // Rounded as the window rounds it, to single precision first.
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(static_cast<float>(reading.value)));
        return text;
    }
    return NumberText(reading.value);
}

std::string ReadingCaption(ReadingKind kind) {
    switch (kind) {
        case ReadingKind::Temperature: return ParameterCaption(ParamTemperature);
        case ReadingKind::SupplyVoltage: return ParameterCaption(ParamSupplyVoltage);
        case ReadingKind::Error: return ParameterCaption(ParamError);
        default: return std::string();
    }
}

std::string EventText(const Reading& reading) {
    switch (reading.kind) {
        case ReadingKind::Written: {
            const std::string value = NumberText(reading.value);
            char text[300];
            const std::string format = Loaded(183);
            // String 183 serves as a printf format taking the caption, then the shown value; the
            // value goes through NumberText first, so a list parameter written as 1 shows its list
            // entry.
            std::snprintf(text, sizeof text, format.c_str(), ParameterCaption(reading.parameter).c_str(),
                          ParameterShownValue(reading.parameter, value.c_str()).c_str());
            return text;
        }
        case ReadingKind::Started: return Loaded(173);
        case ReadingKind::Stopped: return Loaded(175);
        default: return std::string();
    }
}

std::string IsoTimeLocal(std::int64_t timeMs, std::int64_t offsetMs) {
    // The local clock's reading written as if it were UTC, then the offset in place of Z.
    std::string text = IsoTimeUtc(timeMs + offsetMs);
    const std::int64_t minutes = FloorDiv(offsetMs, 60000);
    const std::int64_t size = minutes < 0 ? -minutes : minutes;
    char zone[32];
    // An offset of 3600000 ms gives "+01:00" and -19800000 ms gives "-05:30"; pop_back removes the
    // Z of the UTC text.
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", minutes < 0 ? '-' : '+', static_cast<int>(size / 60 % 100),
                  static_cast<int>(size % 60));
    text.pop_back();
    return text + zone;
}

std::string CsvLine(const Reading& reading, std::int64_t offsetMs) {
    std::string line = IsoTimeLocal(reading.timeMs, offsetMs);
    const std::string value = ReadingValueText(reading);
    switch (reading.kind) {
        // Each kind fills only its own column, giving five fields per line to match
        // kReadingsCsvHeader; events put their words in the last one.
        case ReadingKind::Temperature: return line + "," + value + ",,,";
        case ReadingKind::SupplyVoltage: return line + ",," + value + ",,";
        case ReadingKind::Error: return line + ",,," + value + ",";
        default: return line + ",,,," + CsvField(EventText(reading));
    }
}

std::string CsvLine(const StatusSample& sample) {
    std::string line = IsoTimeUtc(sample.timeMs);
    for (int i = 0; i < 3; ++i) line += "," + (sample.taken[i] ? ReadingValueText(sample.readings[i]) : std::string());
    return line;
}

std::string JsonLine(const StatusSample& sample) {
    std::string line = "{\"time\":" + JsonQuoted(IsoTimeUtc(sample.timeMs));
    for (int i = 0; i < 3; ++i) {
        // Values are written unquoted as JSON numbers; a missing one is null.
        line += std::string(",\"") + kJsonKeys[i] + "\":" + (sample.taken[i] ? ReadingValueText(sample.readings[i]) : "null");
    }
    return line + "}";
}

std::string TextLine(const StatusSample& sample) {
    std::string line = LocalTimeText(sample.timeMs);
    for (int i = 0; i < 3; ++i) {
        if (sample.taken[i]) line += "  " + ReadingCaption(sample.readings[i].kind) + ": " + ReadingValueText(sample.readings[i]);
    }
    return line;
}
