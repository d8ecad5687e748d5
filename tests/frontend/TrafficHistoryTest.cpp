// The traffic history below both desktop programs: the last 20000 lines in order, the
// oldest making way; a view hears of every change before it is made; the saved text is
// the same bytes on every system.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/TrafficHistory.h"
#include "support/System.h"

namespace {
TrafficLine Line(int n, TrafficDirection direction = TrafficDirection::Sent) {
    TrafficLine line{};
    // 1 January 2026, 00:00:00 UTC, and n seconds: the date never shows, the time in
    // local time does.
    line.timeMs = 1767225600000LL + n * 1000LL + 123;
    line.direction = direction;
    std::snprintf(line.text, sizeof line.text, "/Status/Temperature %d", n);
    return line;
}

// What a view must be told, in order.
class Recorder : public TrafficHistory::Observer {
public:
    void Dropping(int rows) override { events.push_back("drop " + std::to_string(rows)); }
    void Dropped() override { events.push_back("dropped"); }
    void Appending(int rows) override { events.push_back("append " + std::to_string(rows)); }
    void Appended() override { events.push_back("appended"); }
    std::vector<std::string> events;
};
}  // namespace

TEST(TrafficHistory, keeps_the_newest_lines_in_order_and_tells_a_view_before_each_change) {
    TrafficHistory history;
    std::vector<TrafficLine> lines;
    for (int n = 0; n < TrafficHistory::kCapacity + 300; ++n) lines.push_back(Line(n));

    Recorder view;
    TrafficHistory::Change change = history.Append(lines.data(), TrafficHistory::kCapacity - 100, &view);
    EXPECT_EQ(change.added, TrafficHistory::kCapacity - 100);
    EXPECT_EQ(change.dropped, 0);
    EXPECT_EQ(view.events, (std::vector<std::string>{"append 19900", "appended"}));

    // 400 more: 100 fit, 300 of the oldest make way first.
    view.events.clear();
    change = history.Append(lines.data() + TrafficHistory::kCapacity - 100, 400, &view);
    EXPECT_EQ(change.added, 400);
    EXPECT_EQ(change.dropped, 300);
    EXPECT_EQ(view.events, (std::vector<std::string>{"drop 300", "dropped", "append 400", "appended"}));
    ASSERT_EQ(history.Count(), TrafficHistory::kCapacity);
    EXPECT_STREQ(history.Row(0).text, "/Status/Temperature 300");
    EXPECT_STREQ(history.Row(TrafficHistory::kCapacity - 1).text, "/Status/Temperature 20299");
    for (int row = 1; row < history.Count(); ++row) ASSERT_EQ(history.Row(row).timeMs - history.Row(row - 1).timeMs, 1000);

    history.Clear();
    EXPECT_EQ(history.Count(), 0);
    history.Append(lines.data(), 1);
    EXPECT_STREQ(history.Row(0).text, "/Status/Temperature 0");
}

TEST(TrafficHistory, its_text_is_utf8_with_cr_lf_and_noise_as_dots_on_every_system) {
    TrafficHistory history;
    TrafficLine lines[3] = {Line(1), Line(2, TrafficDirection::Received), Line(3, TrafficDirection::Received)};
    std::snprintf(lines[1].text, sizeof lines[1].text, "%s", "<VAL> Temperature 35 \xB0" "C");  // a Latin-1 degree sign
    std::snprintf(lines[2].text, sizeof lines[2].text, "%s", "no\x07ise");
    history.Append(lines, 3);
    const std::string text = history.Text(0, 2);
    // hh:mm:ss.123 in local time, then the direction and the line.
    const std::vector<std::string> expected = {" > /Status/Temperature 1\r\n",
                                               " < <VAL> Temperature 35 \xC2\xB0" "C\r\n", " < no.ise\r\n"};
    std::size_t at = 0;
    for (const std::string& tail : expected) {
        ASSERT_GE(text.size(), at + 12 + tail.size()) << text;
        EXPECT_EQ(text.substr(at + 8, 4), ".123");
        EXPECT_EQ(text.substr(at + 12, tail.size()), tail);
        at += 12 + tail.size();
    }
    EXPECT_EQ(at, text.size());
    EXPECT_EQ(history.Text(0, 0) + history.Text(1, 2), text);

    // Saved, the file holds exactly that text.
    const std::string folder = MakeTestFolder("zl-traffic-history");
    const std::string path = folder + "/traffic.txt";
    ASSERT_EQ(history.SaveTo(NarrowPath(path).c_str()), kErrorSuccess);
    {
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), text);
    }
    std::filesystem::remove_all(folder);
}
