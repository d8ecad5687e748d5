/*
 * Turns a list of readings into a toolkit-free scene for the trend window, and answers pointer,
 * keyboard and screen-reader questions about it. SetReadings and SetSpan refit the time window and
 * value ranges in Fit, which ends by calling LayOut. Size, font and title changes redo only the
 * margins in LayOut. Scene then builds the ground, error bands, axes, lines, marks, legend and
 * cursor line from that state. XOf and TimeAt map time to x and back, and TemperatureY and
 * VoltageY map values to y within the plot area.
 */
#include "frontend/trend/TrendModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "state/ReadingFormat.h"

const char* const kTrendSpanNames[3] = {"Last 10 minutes", "Last hour", "All"};
const char kTrendPlotName[] = "Temperature and supply voltage over time";
const char kTrendSpanLabel[] = "Span:";

#ifdef _WIN32
const CsvConvention kSystemCsv = {true, "\r\n"};
#else
const CsvConvention kSystemCsv = {false, "\n"};
#endif

std::string TrendCsv(const std::vector<Reading>& readings, const CsvConvention& convention, const UtcOffset& offset) {
    // A UTF-8 byte order mark comes first where the convention asks for one, as the Windows one
    // does. Then come the header and one line per reading, each formatted with the offset at its
    // own time.
    std::string text = convention.byteOrderMark ? "\xEF\xBB\xBF" : "";
    text += std::string(kReadingsCsvHeader) + convention.lineEnd;
    for (const Reading& r : readings) text += CsvLine(r, offset(r.timeMs)) + convention.lineEnd;
    return text;
}

namespace {
constexpr TrendColor kTemperatureColor{200, 40, 40, 255};
constexpr TrendColor kVoltageColor{30, 90, 200, 255};
constexpr TrendColor kErrorBandColor{255, 140, 0, 80};
constexpr TrendColor kStartedColor{30, 140, 60, 255};
constexpr TrendColor kStoppedColor{90, 90, 90, 255};
constexpr TrendColor kChangedColor{130, 60, 170, 255};

// Margins at 96 dots per inch; wider where the labels need it.
constexpr double kLeft = 48, kRight = 48, kTop = 26, kBottom = 26;
constexpr double kPick = 4;  // how near the pointer a mark or a line's end counts, pixels
// A line of more points than this is drawn as each pixel column's first, lowest,
// highest and last point: the same picture at a few thousand points, not a day's.
constexpr std::size_t kThinFrom = 2000;

const ValueRange kNoTemperature = {20, 60, 10};
const ValueRange kNoVoltage = {20, 26, 1};

// The poll readings are the kinds up to Error in the enum's order. Every later kind is an event
// and is drawn as a mark.
bool IsPoll(const Reading& r) { return r.kind <= ReadingKind::Error; }
// Used for polls only: their numbers index the three-entry tables, with Temperature, SupplyVoltage
// and Error at slots 0, 1 and 2, as DescribeSpan's series table shows.
int Slot(ReadingKind kind) { return static_cast<int>(kind); }

TrendRole MarkRole(ReadingKind kind) {
    if (kind == ReadingKind::Started) return TrendRole::Started;
    if (kind == ReadingKind::Stopped) return TrendRole::Stopped;
    return TrendRole::Changed;
}

std::string Number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

TrendItem Text(TrendRole role, std::string text, double x, double y, TrendAlign align) {
    TrendItem item;
    item.kind = TrendItem::Kind::Text;
    item.role = role;
    item.text = std::move(text);
    item.points = {{x, y}};
    item.align = align;
    return item;
}

TrendItem Line(TrendRole role, double x1, double y1, double x2, double y2, TrendStroke stroke = TrendStroke::Solid) {
    TrendItem item;
    item.kind = TrendItem::Kind::Line;
    item.role = role;
    item.stroke = stroke;
    item.points = {{x1, y1}, {x2, y2}};
    return item;
}

TrendItem Fill(TrendRole role, const TrendRect& rect) {
    TrendItem item;
    item.kind = TrendItem::Kind::Fill;
    item.role = role;
    item.rect = rect;
    return item;
}

std::vector<TrendPoint> Thinned(const std::vector<TrendPoint>& line) {
    // Short lines are returned as they are. A longer line gets, for each run of points in one
    // pixel column, its first point and then the lowest, highest and last, so at most four points
    // a column. A day of readings across 800 columns therefore stays near 3200 points.
    if (line.size() < kThinFrom) return line;
    std::vector<TrendPoint> thin;
    for (std::size_t i = 0; i < line.size();) {
        const double column = std::floor(line[i].x);
        TrendPoint low = line[i], high = line[i], last = line[i];
        thin.push_back(line[i]);
        for (++i; i < line.size() && std::floor(line[i].x) == column; ++i) {
            if (line[i].y < low.y) low = line[i];
            if (line[i].y > high.y) high = line[i];
            last = line[i];
        }
        thin.insert(thin.end(), {low, high, last});
    }
    return thin;
}

// A series narrower than `least` gets that span with itself in the upper or the lower
// quarter of it: two steady lines never lie on each other, nor both in the middle.
std::pair<double, double> Banded(double low, double high, double least, bool upper) {
    // A steady 22.0 with least 4 and upper set gives 19.0..23.0, with the reading in the top
    // quarter. NaN or reversed bounds pass through unchanged for FitValueRange to refuse.
    if (!(low <= high) || high - low >= least) return {low, high};
    const double middle = low / 2 + high / 2;
    return upper ? std::make_pair(middle - least * 0.75, middle + least * 0.25)
                 : std::make_pair(middle - least * 0.25, middle + least * 0.75);
}

// "13.12.2026", the local day of a moment.
std::string LocalDate(std::int64_t utcMs, const UtcOffset& offset) {
    const std::int64_t local = utcMs + offset(utcMs);
    // Days are floored by hand: a negative remainder means a moment before 1970, so the day is one
    // earlier.
    std::int64_t days = local / 86400000;
    if (local % 86400000 < 0) --days;
    int year;
    unsigned month, day;
    CivilFromDays(days, &year, &month, &day);
    char text[32];
    std::snprintf(text, sizeof text, "%02u.%02u.%04d", day, month, year);
    return text;
}

// A pause in the polls, or a clock set back: the line is broken there.
bool Breaks(std::int64_t lastMs, std::int64_t timeMs) { return timeMs - lastMs > kTrendGapMs || timeMs < lastMs; }
}  // namespace

TrendModel::TrendModel(TrendFont font, UtcOffset offset) : font(std::move(font)), offset(std::move(offset)) {
    // Without readings the window ends at the current time, which is read here once.
    nowMs = NowMs();
    Fit();
}

void TrendModel::SetReadings(std::vector<Reading> taken, std::int64_t now) {
    readings = std::move(taken);
    nowMs = now;
    Fit();
}

void TrendModel::SetSpan(TrendSpan chosen) {
    span = chosen;
    Fit();
}

void TrendModel::SetSize(int w, int h, double s) {
    // Width and height are at least one pixel each, and a scale that is not positive counts as 1.
    width = std::max(1, w);
    height = std::max(1, h);
    scale = s > 0 ? s : 1;
    LayOut();
}

void TrendModel::SetFont(TrendFont chosen) {
    font = std::move(chosen);
    LayOut();
}

void TrendModel::SetTitle(std::string unit) {
    title = std::move(unit);
    LayOut();
}

std::string TrendModel::TitleText() const {
    const std::string first = LocalDate(startMs, offset), last = LocalDate(endMs, offset);
    // One date when the window lies within one local day, else both, e.g. "12.12.2026 -
    // 13.12.2026".
    return title + "   " + kTrendSpanNames[static_cast<int>(span)] + "   " + (first == last ? last : first + " - " + last);
}

void TrendModel::SetColors(TrendColor groundColor, TrendColor textColor) {
    ground = groundColor;
    text = textColor;
}

// The time window follows the newest reading; the value axes fit what it shows.
void TrendModel::Fit() {
    const std::int64_t newest = readings.empty() ? nowMs : readings.back().timeMs;
    // The window is ten minutes unless Hour is chosen. All spans the readings, at least one
    // minute, and falls back to ten minutes when there are no readings.
    std::int64_t length = span == TrendSpan::Hour ? 3600000 : 600000;
    if (span == TrendSpan::All && !readings.empty()) {
        length = std::max<std::int64_t>(60000, newest - readings.front().timeMs);
    }
    // A little room after the newest reading, so that it shows whole.
    endMs = newest + length / 50;
    // The start lies a full span before the newest reading, and the 2 % room comes after it, so
    // Hour ends 72 s past the newest reading.
    startMs = newest - length;
    newestMs = newest;
    double tLow = HUGE_VAL, tHigh = -HUGE_VAL, vLow = HUGE_VAL, vHigh = -HUGE_VAL;
    for (const Reading& r : readings) {
        // Only finite values inside the window set the ranges. Where none does, the HUGE_VAL
        // starts remain, and Banded and FitValueRange pass them on to the fallback.
        if (r.timeMs < startMs || r.timeMs > endMs || !std::isfinite(r.value)) continue;
        if (r.kind == ReadingKind::Temperature) {
            tLow = std::min(tLow, r.value);
            tHigh = std::max(tHigh, r.value);
        } else if (r.kind == ReadingKind::SupplyVoltage) {
            vLow = std::min(vLow, r.value);
            vHigh = std::max(vHigh, r.value);
        }
    }
    const auto [tFrom, tTo] = Banded(tLow, tHigh, 4, true);
    const auto [vFrom, vTo] = Banded(vLow, vHigh, 1, false);
    // The fallback is itself fitted from 20..60, giving 10..70 in steps of 10. For voltage the
    // fitted fallback is 18..28 in steps of 2.
    temperature = FitValueRange(tFrom, tTo, 4, FitValueRange(20, 60, 4, kNoTemperature));
    voltage = FitValueRange(vFrom, vTo, 1, FitValueRange(20, 26, 1, kNoVoltage));
    LayOut();
}

// The entries flow between the two unit labels, wrapping to a new row when full.
std::vector<TrendModel::LegendEntry> TrendModel::Legend() const {
    static constexpr std::pair<TrendRole, const char*> kEntries[] = {
        {TrendRole::Temperature, "Temperature"}, {TrendRole::Voltage, "Supply voltage"}, {TrendRole::ErrorBand, "Error"},
        {TrendRole::Started, "Start"},           {TrendRole::Stopped, "Stop"},           {TrendRole::Changed, "Change"},
    };
    // Each row is a font height plus 2 px, and the first row sits below the title's row where
    // there is a title.
    const double rowHeight = font.height + Px(2);
    const double left = std::round(Px(kLeft));
    std::vector<LegendEntry> legend;
    double x = left, y = Px(4) + rowHeight / 2 + (title.empty() ? 0 : rowHeight);
    for (const auto& [role, name] : kEntries) {
        // An entry is 32 px of swatch and spacing plus its name's width, which is 0 where the
        // front end gives no width function.
        const double w = Px(32) + (font.width ? font.width(name) : 0);
        // A row wraps only after its first entry, so an entry wider than the plot still gets a row
        // of its own.
        if (x > left && x + w > width - Px(kRight)) {
            x = left;
            y += rowHeight;
        }
        legend.push_back({role, name, x, y});
        x += w;
    }
    return legend;
}

// Whole pixels, so that a front end's lines fall on its pixel grid.
void TrendModel::LayOut() {
    auto widest = [&](const ValueRange& range, int decimals) {
        int most = 0;
        // The widest label in pixels, measured with the same decimals the axes draw. Without a
        // width function it is 0 and the fixed margins apply.
        for (int i = 0; i <= range.Steps() && font.width; ++i) most = std::max(most, font.width(Number(range.At(i), decimals)));
        return most;
    };
    const double left = std::round(std::max(Px(kLeft), widest(temperature, temperature.Decimals()) + Px(10)));
    // Voltage labels keep at least one decimal, so "24.0" rather than "24".
    const double right = std::round(std::max(Px(kRight), widest(voltage, std::max(1, voltage.Decimals())) + Px(10)));
    // The top margin clears the legend's last row, however many rows the width needed.
    const double top = std::round(std::max(Px(kTop), Legend().back().y + font.height / 2.0 + Px(6)));
    const double bottom = std::round(std::max(Px(kBottom), font.height + Px(10)));
    area.left = left;
    area.top = top;
    // At least one pixel, so XOf, TimeAt and the value mappings never divide by zero.
    area.width = std::max(1.0, width - left - right);
    area.height = std::max(1.0, height - top - bottom);
}

double TrendModel::XOf(std::int64_t timeMs) const {
    // Linear over the window, with startMs at area.left and endMs at the right edge. Fit keeps
    // endMs - startMs positive: at least 61.2 s for All with a one-minute span.
    return area.left + static_cast<double>(timeMs - startMs) * area.width / static_cast<double>(endMs - startMs);
}

std::int64_t TrendModel::TimeAt(double x) const {
    return startMs + static_cast<std::int64_t>(std::floor((x - area.left) * static_cast<double>(endMs - startMs) / area.width));
}

double TrendModel::TemperatureY(double celsius) const {
    // Low values sit at the bottom edge and high values at the top, since y grows downwards.
    return area.Bottom() - (celsius - temperature.low) * area.height / (temperature.high - temperature.low);
}

double TrendModel::VoltageY(double volts) const {
    return area.Bottom() - (volts - voltage.low) * area.height / (voltage.high - voltage.low);
}

TrendScene TrendModel::Scene() const {
    TrendScene scene;
    scene.width = width;
    scene.height = height;
    scene.area = area;
    // Grid lines take the text colour at alpha 40 of 255, so they suit a dark or a light ground.
    TrendColor grid = text;
    grid.alpha = 40;
    const TrendColor colors[kTrendRoleCount] = {ground,         text,          grid,          kTemperatureColor, kVoltageColor,
                                                kErrorBandColor, kStartedColor, kStoppedColor, kChangedColor};
    std::copy(std::begin(colors), std::end(colors), scene.colors.begin());
    scene.items.push_back(Fill(TrendRole::Ground, {0, 0, static_cast<double>(width), static_cast<double>(height)}));
    AddErrorBands(scene);
    AddAxes(scene);
    AddLines(scene);
    AddMarks(scene);
    AddLegend(scene);
    // The keyboard cursor's reading wins over the pointer. A pointerX outside the area, such as
    // the -1 that Step sets, draws no line.
    const double lineX = hasCursor ? std::floor(XOf(cursorMs)) : pointerX;
    if (lineX >= area.left && lineX <= area.Right()) {
        scene.items.push_back(Line(TrendRole::Text, lineX, area.top, lineX, area.Bottom(), TrendStroke::Dotted));
    }
    return scene;
}

// From a reading of an error until Error reads 0 again, one stretch a run of errors;
// a pause in the polls ends it at the last reading known.
void TrendModel::AddErrorBands(TrendScene& scene) const {
    auto band = [&](std::int64_t from, std::int64_t until) {
        const double left = std::max(area.left, XOf(from));
        // A band is at least one pixel wide, so a single error poll still shows, and it is cut to
        // the plot area.
        const double right = std::min(area.Right(), std::max(XOf(until), XOf(from) + 1));
        if (right <= left) return;
        scene.items.push_back(Fill(TrendRole::ErrorBand, {left, area.top, right - left, area.height}));
    };
    std::int64_t since = -1, last = 0;
    for (const Reading& r : readings) {
        if (r.kind != ReadingKind::Error) continue;
        // A pause inside a run closes the band at the last error poll before the pause.
        if (since >= 0 && Breaks(last, r.timeMs)) {
            band(since, last);
            since = -1;
        }
        // A nonzero value opens a band only when none is open, so a run of errors is one band. A
        // zero closes the band at its own time.
        if (r.value != 0 && since < 0) since = r.timeMs;
        if (r.value == 0 && since >= 0) {
            band(since, r.timeMs);
            since = -1;
        }
        last = r.timeMs;
    }
    // Still on: up to the newest reading of any kind, while the polls go on.
    if (since >= 0) band(since, Breaks(last, readings.back().timeMs) ? last : readings.back().timeMs);
}

void TrendModel::AddAxes(TrendScene& scene) const {
    // Unit labels sit on the legend's first row, level with its entries.
    const double textRow = Legend().front().y;
    // The temperature's grid and labels at the left, the voltage's labels at the right.
    for (int i = 0; i <= temperature.Steps(); ++i) {
        const double y = TemperatureY(temperature.At(i));
        scene.items.push_back(Line(TrendRole::Grid, area.left, y, area.Right(), y));
        scene.items.push_back(Text(TrendRole::Temperature, Number(temperature.At(i), temperature.Decimals()),
                                   area.left - Px(6), y, TrendAlign::Right));
    }
    scene.items.push_back(Text(TrendRole::Temperature, "\u00b0C", Px(4), textRow, TrendAlign::Left));
    for (int i = 0; i <= voltage.Steps(); ++i) {
        scene.items.push_back(Text(TrendRole::Voltage, Number(voltage.At(i), std::max(1, voltage.Decimals())),
                                   area.Right() + Px(6), VoltageY(voltage.At(i)), TrendAlign::Left));
    }
    scene.items.push_back(Text(TrendRole::Voltage, "V", width - Px(4), textRow, TrendAlign::Right));

    // The time axis, in local time, on round times; a label kept inside the picture.
    const double labelWidth = Px(110);
    // Aims at labels about 110 px apart, with at least two. A 600 px plot over ten minutes gives
    // 5, a rough step of 122 s, which rounds up to 5-minute steps.
    const std::int64_t step = RoundTimeStep((endMs - startMs) / std::max(2, static_cast<int>(area.width / labelWidth)));
    for (const TimeTick& tick : TimeTicks(startMs, endMs, step, offset)) {
        const double x = XOf(tick.timeMs);
        scene.items.push_back(Line(TrendRole::Grid, x, area.top, x, area.Bottom()));
        const double w = font.width ? font.width(tick.label) : 0;
        // Each label is centred on its tick and moved inward where it would cross the picture's
        // left or right edge.
        const double left = std::clamp(x - w / 2, 0.0, std::max(0.0, width - w));
        scene.items.push_back(Text(TrendRole::Text, tick.label, left, area.Bottom() + Px(4) + font.height / 2.0, TrendAlign::Left));
    }
    TrendItem frame;
    frame.kind = TrendItem::Kind::Outline;
    frame.role = TrendRole::Text;
    frame.rect = area;
    scene.items.push_back(frame);
}

// The two lines, broken where the polls paused; a lone reading is a dot. Before the
// window only what a line into it starts from.
void TrendModel::AddLines(TrendScene& scene) const {
    for (ReadingKind kind : {ReadingKind::Temperature, ReadingKind::SupplyVoltage}) {
        const bool isTemperature = kind == ReadingKind::Temperature;
        std::vector<std::vector<TrendPoint>> pieces;
        std::int64_t last = 0;
        for (const Reading& r : readings) {
            // Readings up to one gap before the window are kept, so a line entering from the left
            // starts from its point before the window. Older readings are skipped.
            if (r.kind != kind || r.timeMs < startMs - kTrendGapMs || !std::isfinite(r.value)) continue;
            // A new piece starts at the first reading and after every pause or clock set back.
            if (pieces.empty() || Breaks(last, r.timeMs)) pieces.emplace_back();
            pieces.back().push_back({XOf(r.timeMs), isTemperature ? TemperatureY(r.value) : VoltageY(r.value)});
            last = r.timeMs;
        }
        for (const std::vector<TrendPoint>& piece : pieces) {
            TrendItem line;
            line.kind = TrendItem::Kind::Polyline;
            line.role = isTemperature ? TrendRole::Temperature : TrendRole::Voltage;
            line.clipped = true;
            line.width = Px(2);
            line.points = Thinned(piece);
            scene.items.push_back(std::move(line));
        }
    }
}

// A line the height of the plot and a flag at its top.
void TrendModel::AddMarks(TrendScene& scene) const {
    for (const Reading& r : readings) {
        // Polls are drawn as lines, not marks, and marks whose x lies outside the plot area are
        // skipped.
        if (IsPoll(r)) continue;
        const double x = XOf(r.timeMs);
        if (x < area.left || x > area.Right()) continue;
        TrendItem line = Line(MarkRole(r.kind), x, area.top, x, area.Bottom(), TrendStroke::Dashed);
        line.clipped = true;
        scene.items.push_back(std::move(line));
        TrendItem flag;
        flag.kind = TrendItem::Kind::Shape;
        flag.role = MarkRole(r.kind);
        flag.clipped = true;
        // A triangular flag 7 px wide and 8 px tall, pointing right from the top of the line.
        flag.points = {{x, area.top}, {x + Px(7), area.top + Px(4)}, {x, area.top + Px(8)}};
        scene.items.push_back(std::move(flag));
    }
}

// Above the plot, in as many rows as the width needs.
void TrendModel::AddLegend(TrendScene& scene) const {
    if (!title.empty()) {
        // The title takes the first row, which Legend leaves free by starting one row lower when
        // there is a title.
        scene.items.push_back(Text(TrendRole::Text, TitleText(), std::round(Px(kLeft)), Px(4) + (font.height + Px(2)) / 2,
                                   TrendAlign::Left));
    }
    for (const LegendEntry& entry : Legend()) {
        // A 14 by 8 px swatch centred on the row, with the name 18 px right of the entry's start.
        scene.items.push_back(Fill(entry.role, {entry.x, std::round(entry.y - Px(4)), Px(14), Px(8)}));
        scene.items.push_back(Text(TrendRole::Text, entry.name, entry.x + Px(18), entry.y, TrendAlign::Left));
    }
}

TrendHit TrendModel::At(double x, double y) const {
    TrendHit hit;
    if (!area.Contains(x, y) || readings.empty()) return hit;
    hit.inArea = true;
    hit.timeMs = TimeAt(x);
    const double msPerPixel = static_cast<double>(endMs - startMs) / area.width;
    // The pick distance in time at this zoom. Ten minutes over 600 px is 1020 ms a pixel, so 4 px
    // is about 4 s.
    const auto pickMs = static_cast<std::int64_t>(Px(kPick) * msPerPixel);
    // A reading further than this before the moment is from before a pause; at a
    // scale where a pause is narrower than the pick, the line's end is what counts.
    const std::int64_t stale = std::max(kTrendGapMs, pickMs);
    // Readings drawn in the pointer's pixel column count as under it.
    const std::int64_t columnEnd = TimeAt(std::floor(x) + 1);
    const Reading* before[3] = {nullptr, nullptr, nullptr};
    const Reading* after[3] = {nullptr, nullptr, nullptr};
    for (const Reading& r : readings) {
        // The loop ends at the first reading past the column and the pick distance, which relies
        // on the readings being in time order.
        if (r.timeMs >= columnEnd + pickMs) break;
        if (!IsPoll(r)) {
            if (std::abs(XOf(r.timeMs) - x) <= Px(kPick)) hit.marks.push_back(r);
        } else if (r.timeMs < columnEnd) {
            // The latest poll of each kind up to the column's end is kept, and of the later ones
            // only the first.
            before[Slot(r.kind)] = &r;
        } else if (!after[Slot(r.kind)]) {
            after[Slot(r.kind)] = &r;
        }
    }
    for (int i = 0; i < 3; ++i) {
        // A reading before the pointer counts only within the stale limit of the pointer's moment,
        // so not once a pause lies between them.
        const Reading* r = before[i] && hit.timeMs - before[i]->timeMs <= stale ? before[i] : nullptr;
        // Just before a line's first point (the pixel's moment falls short of it).
        if (!r && after[i] && (!before[i] || Breaks(before[i]->timeMs, after[i]->timeMs))) r = after[i];
        if (!r) continue;
        hit.taken[i] = true;
        hit.values[i] = *r;
    }
    return hit;
}

std::string TrendModel::Describe(const TrendHit& hit) const {
    if (!hit.inArea) return std::string();
    std::string described = LocalClockText(hit.timeMs, offset);
    for (int i = 0; i < 3; ++i) {
        if (!hit.taken[i]) continue;
        described += "   " + ReadingCaption(hit.values[i].kind) + ": " + ReadingValueText(hit.values[i]);
    }
    // Values go on the first line, three spaces apart, and marks on a second line.
    for (std::size_t i = 0; i < hit.marks.size(); ++i) described += (i == 0 ? "\n" : "   ") + EventText(hit.marks[i]);
    return described;
}

bool TrendModel::Step(TrendStep step) {
    auto column = [&](std::int64_t timeMs) { return std::floor(XOf(timeMs)); };
    auto shown = [&](const Reading& r) { return r.timeMs >= startMs && r.timeMs <= endMs && std::isfinite(r.value); };
    // A cursor the span has left behind starts afresh.
    const bool from = hasCursor && column(cursorMs) >= area.left && column(cursorMs) <= area.Right();
    // With no cursor, or one left outside the plot area, Next and Previous act as Last.
    if (!from && step != TrendStep::First) step = TrendStep::Last;
    const Reading* to = nullptr;
    for (const Reading& r : readings) {
        if (!shown(r)) continue;
        // First keeps the earliest shown reading and Last the latest. Next takes the first reading
        // in a column right of the cursor's, and Previous the last in a column left of it.
        // Comparing columns skips readings drawn in the cursor's own pixel.
        const bool taken = step == TrendStep::First ? !to
                           : step == TrendStep::Last ? true
                           : step == TrendStep::Next ? !to && column(r.timeMs) > column(cursorMs)
                                                     : column(r.timeMs) < column(cursorMs);
        if (taken) to = &r;
    }
    if (!to) return false;
    hasCursor = true;
    cursorMs = to->timeMs;
    // -1 puts the pointer line out of the area, so only the cursor's line is drawn.
    pointerX = -1;
    return true;
}

std::string TrendModel::DescribeCursor() const {
    if (!hasCursor) return std::string();
    TrendHit hit = At(std::floor(XOf(cursorMs)), area.top + area.height / 2);
    if (!hit.inArea) return std::string();
    hit.timeMs = cursorMs;  // the reading's own second, not its pixel's first
    return Describe(hit);
}

std::string TrendModel::DescribeSpan() const {
    constexpr std::size_t kMarksTold = 10;  // a day's changes would be a speech, not a summary
    struct Series {
        ReadingKind kind;
        const Reading* latest = nullptr;
        double low = HUGE_VAL, high = -HUGE_VAL;
    };
    // Indexed by Slot, so the entries follow the poll kinds' order.
    Series series[] = {{ReadingKind::Temperature}, {ReadingKind::SupplyVoltage}, {ReadingKind::Error}};
    std::vector<const Reading*> marks;
    for (const Reading& r : readings) {
        if (r.timeMs < startMs || r.timeMs > endMs || !std::isfinite(r.value)) continue;
        if (!IsPoll(r)) {
            marks.push_back(&r);
            continue;
        }
        Series& s = series[Slot(r.kind)];
        s.latest = &r;
        s.low = std::min(s.low, r.value);
        s.high = std::max(s.high, r.value);
    }
    std::string said = std::string(kTrendSpanNames[static_cast<int>(span)]) + ", " + LocalClockText(startMs, offset) +
                       " to " + LocalClockText(newestMs, offset) + ".";
    bool any = false;
    for (const Series& s : series) {
        if (!s.latest) continue;
        any = true;
        // Lowest and highest are formatted through a copy of the latest reading, so they take its
        // kind's units and format.
        auto value = [&](double v) {
            Reading r = *s.latest;
            r.value = v;
            return ReadingValueText(r);
        };
        said += " " + ReadingCaption(s.kind) + ": latest " + ReadingValueText(*s.latest) + ", lowest " + value(s.low) +
                ", highest " + value(s.high) + ".";
    }
    if (!any && marks.empty()) return said + " No readings.";
    if (!marks.empty()) {
        // Only the last ten marks are named: 25 marks give "15 earlier, then" followed by the
        // newest ten.
        const std::size_t first = marks.size() > kMarksTold ? marks.size() - kMarksTold : 0;
        said += " Marks:";
        if (first > 0) said += " " + std::to_string(first) + " earlier, then";
        for (std::size_t i = first; i < marks.size(); ++i) {
            said += (i == first ? " " : ", ") + EventText(*marks[i]) + " at " + LocalClockText(marks[i]->timeMs, offset);
        }
        said += ".";
    }
    return said;
}
