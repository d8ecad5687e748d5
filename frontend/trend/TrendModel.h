#pragma once
// View > Trend, below both desktop front ends: from a snapshot of the status store,
// a span, a size in pixels and the present moment it decides everything the trend
// shows (the time window following the newest reading, round ticks, value ranges,
// lines broken after a pause, the error band, marks, legend) as a TrendScene, and
// tells what lies under a point. No toolkit: the front end measures text for it and
// paints the scene. User interface thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/trend/TrendAxes.h"
#include "frontend/trend/TrendScene.h"
#include "state/Readings.h"

enum class TrendSpan { TenMinutes, Hour, All };
// The plot's accessible name on both systems; its description is DescribeSpan's.
extern const char kTrendPlotName[];
// The span chooser's label.
extern const char kTrendSpanLabel[];
// How the keyboard moves the cursor line: to the reading before or after it, or to the
// span's first or last.
enum class TrendStep { Previous, Next, First, Last };
// The spans as the window's chooser names them, in that order.
extern const char* const kTrendSpanNames[3];

// The front end's font, as the model needs it for room and places.
struct TrendFont {
    int height = 13;                                  // a line of text, pixels
    std::function<int(const std::string&)> width;     // a UTF-8 text's width, pixels
};

// Polls come every 2 s, each value every 6 s: a longer pause is a break in the line
// (logged out, the line lost), not a straight slope across it.
constexpr std::int64_t kTrendGapMs = 30000;

// What lies under a point of the plot.
struct TrendHit {
    bool inArea = false;
    std::int64_t timeMs = 0;
    bool taken[3] = {false, false, false};  // Temperature, SupplyVoltage, Error
    Reading values[3];                      // the last read there
    std::vector<Reading> marks;             // the events drawn there
};

// How the trend's CSV file is written for the spreadsheets of a system.
struct CsvConvention {
    bool byteOrderMark;   // UTF-8 said by a byte-order mark
    const char* lineEnd;
};
// Windows: a mark and CR LF (without the mark Excel reads the file in the ANSI code page
// and shows "Â°"). Linux: neither, as LibreOffice and Gnumeric read UTF-8 by default and
// scripts (cut, awk, a CSV reader) would take the mark for part of the first column's name.
extern const CsvConvention kSystemCsv;

// The trend's CSV file: the header and a line a reading, oldest first, each time in
// local time with its offset from UTC.
std::string TrendCsv(const std::vector<Reading>& readings, const CsvConvention& convention = kSystemCsv,
                     const UtcOffset& offset = SystemUtcOffsetMs);

class TrendModel {
public:
    explicit TrendModel(TrendFont font, UtcOffset offset = SystemUtcOffsetMs);

    // The readings, oldest first, and the present moment (the window's end while
    // there is nothing to follow).
    void SetReadings(std::vector<Reading> readings, std::int64_t nowMs);
    void SetSpan(TrendSpan span);
    // Pixels; `scale` is the display's (1 at 96 dots per inch) for margins and pens.
    void SetSize(int width, int height, double scale = 1);
    void SetFont(TrendFont font);
    void SetColors(TrendColor ground, TrendColor text);
    // The pointer's line at x; -1 for none. The mouse's pointer takes the line from
    // the keyboard's cursor.
    void SetPointer(int x) {
        pointerX = x;
        hasCursor = false;
    }
    // Moves the cursor line from reading to reading of the span (each step to the next
    // pixel column that holds one, so that every key press moves it); from no cursor,
    // any step but First lands on the newest. False when there is nowhere to go.
    bool Step(TrendStep step);
    bool HasCursor() const { return hasCursor; }
    // What lies under the cursor line, as Describe says it; empty without a cursor.
    std::string DescribeCursor() const;
    // The plot's text alternative: the span, each series' latest, lowest and highest
    // value with its unit, and the marks in the span ("Started at 00:41:00"), the
    // newest few of them.
    std::string DescribeSpan() const;
    // A row above the legend naming `unit`, the span and the days shown (a saved
    // picture says what it is); none while empty.
    void SetTitle(std::string unit);

    const std::vector<Reading>& Readings() const { return readings; }
    TrendSpan Span() const { return span; }

    // Where things land.
    TrendRect Area() const { return area; }
    double XOf(std::int64_t timeMs) const;
    std::int64_t TimeAt(double x) const;
    double TemperatureY(double celsius) const;
    double VoltageY(double volts) const;
    const ValueRange& TemperatureRange() const { return temperature; }
    const ValueRange& VoltageRange() const { return voltage; }
    std::int64_t StartMs() const { return startMs; }
    std::int64_t EndMs() const { return endMs; }

    TrendScene Scene() const;

    // The values at the moment under (x, y): the last reading of each kind at or
    // before it (none after a pause; a line's first point also a few pixels before
    // it), and the marks a few pixels from x. Nothing outside the plot area.
    TrendHit At(double x, double y) const;
    // "HH:mm:ss   Temperature [°C]: 42   Supply voltage [V]: 24.0   Error: 1", and the
    // marks there on a second line ("Current [mA] set to 6000   Started"); empty for
    // nothing.
    std::string Describe(const TrendHit& hit) const;

private:
    void Fit();
    void LayOut();
    void AddAxes(TrendScene& scene) const;
    void AddErrorBands(TrendScene& scene) const;
    void AddLines(TrendScene& scene) const;
    void AddMarks(TrendScene& scene) const;
    void AddLegend(TrendScene& scene) const;
    std::string TitleText() const;
    struct LegendEntry {
        TrendRole role;
        const char* name;
        double x, y;  // the swatch's left edge, on the row's middle
    };
    std::vector<LegendEntry> Legend() const;
    double Px(double pixels) const { return pixels * scale; }

    TrendFont font;
    UtcOffset offset;
    std::vector<Reading> readings;
    std::int64_t nowMs = 0;
    TrendSpan span = TrendSpan::TenMinutes;
    int width = 360, height = 200;
    double scale = 1;
    TrendColor ground{255, 255, 255, 255};
    TrendColor text{0, 0, 0, 255};
    int pointerX = -1;
    bool hasCursor = false;
    std::int64_t cursorMs = 0;
    std::string title;

    std::int64_t startMs = 0;
    std::int64_t endMs = 1;
    std::int64_t newestMs = 0;
    ValueRange temperature;
    ValueRange voltage;
    TrendRect area;
};
