#pragma once
// What the trend shows, as plain primitives in the order they are painted: fills,
// outlines, lines, polylines, filled shapes and texts, each with a role whose colour
// the scene carries. TrendModel makes it; a front end only paints it (QPainter, GDI).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What a primitive stands for; its colour is the scene's for that role.
enum class TrendRole : std::uint8_t {
    Ground,       // behind everything
    Text,         // time labels, legend names, the frame, the pointer's line
    Grid,         // the text colour faint over the ground
    Temperature,  // its line and axis
    Voltage,
    ErrorBand,    // translucent
    Started,      // the marks
    Stopped,
    Changed,
};
constexpr std::size_t kTrendRoleCount = 9;

struct TrendColor {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

struct TrendPoint {
    double x = 0, y = 0;
};

struct TrendRect {
    double left = 0, top = 0, width = 0, height = 0;
    double Right() const { return left + width; }
    double Bottom() const { return top + height; }
    bool Contains(double x, double y) const { return x >= left && x <= Right() && y >= top && y <= Bottom(); }
};

enum class TrendStroke : std::uint8_t { Solid, Dashed, Dotted };
enum class TrendAlign : std::uint8_t { Left, Center, Right };

struct TrendItem {
    enum class Kind : std::uint8_t {
        Fill,      // `rect` filled
        Outline,   // `rect`'s edge, a pixel wide, inside it
        Line,      // points[0] to points[1], `width` wide, `stroke`
        Polyline,  // the points joined in data order, `width` wide; a single point is a dot
        Shape,     // the points as a filled polygon
        Text,      // `text` (UTF-8) on a line whose middle is points[0].y, aligned at points[0].x
    };
    Kind kind = Kind::Fill;
    TrendRole role = TrendRole::Text;
    bool clipped = false;  // drawn only inside the scene's plot area
    TrendStroke stroke = TrendStroke::Solid;
    TrendAlign align = TrendAlign::Left;
    double width = 1;
    TrendRect rect;
    std::vector<TrendPoint> points;
    std::string text;
};

struct TrendScene {
    int width = 0, height = 0;  // pixels
    TrendRect area;             // where the values are plotted, inside the axes
    std::array<TrendColor, kTrendRoleCount> colors{};
    std::vector<TrendItem> items;  // in painting order

    const TrendColor& Color(TrendRole role) const { return colors[static_cast<std::size_t>(role)]; }
};
