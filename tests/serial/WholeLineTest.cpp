#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "console/ReplyReader.h"
#include "serial/SerialReadln.h"
#include "state/ControlBlock.h"
#include "support/Simulator.h"
#include "support/SlowUart.h"

// A line that has begun to go out reaches the controller whole, however the port is
// closed: the controller keeps half a line in its buffer and runs it, completed by
// the next session's first empty line. The driver is a slow UART that takes a few
// bytes per write and drops what it holds at its close.
namespace {
using Clock = std::chrono::steady_clock;

const std::string kLine = "/Config/Current 1200 - a line long enough to be slow\n";
constexpr std::size_t kHeldAt = 10;  // bytes taken before the UART holds up the line

// Everything the far end gets until the line falls quiet.
std::string FarEnd(BareLine& wire) {
    std::string all;
    for (std::string more; !(more = wire.ReadAvailable(300)).empty();) all += more;
    return all;
}

class WholeLine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(port.Open(wire.DeviceName().c_str(), 0, 0, true), 0);
        ASSERT_EQ(port.SetLineSettings(9600, 8, 0, 0), 0);
    }
    ErrorCode WriteLine(const std::string& line, std::uint32_t* written) {
        return port.Write(line.data(), static_cast<std::uint32_t>(line.size()), written, nullptr, kInfinite);
    }

    BareLine wire;
    SlowUart uart{4, 2};  // 2 ms a byte: about 9600 baud
    CSerial port;
};
}  // namespace

TEST_F(WholeLine, a_close_after_the_write_waits_until_the_uart_has_sent_it) {
    std::uint32_t written = 0;
    ASSERT_EQ(WriteLine(kLine, &written), 0);
    EXPECT_EQ(written, kLine.size());
    EXPECT_EQ(port.Close(), 0);
    EXPECT_EQ(FarEnd(wire), kLine);
}

TEST_F(WholeLine, a_close_during_the_write_waits_for_the_line_and_no_other_begins) {
    uart.HoldAfter(kHeldAt, 150);
    ErrorCode result = -1;
    std::uint32_t written = 0;
    std::thread writer([&] { result = WriteLine(kLine, &written); });
    ASSERT_TRUE(uart.WaitTaken(kHeldAt, 5000));
    EXPECT_EQ(port.Close(), 0);  // while the line is half out
    writer.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(written, kLine.size());
    EXPECT_EQ(FarEnd(wire), kLine);

    std::uint32_t more = 9;
    EXPECT_EQ(WriteLine("stop\n", &more), kErrorInvalidHandle);
    EXPECT_EQ(more, 0u);
    EXPECT_EQ(FarEnd(wire), "");
}

// A UART that never sends again: the close still ends, within the line's time on the
// wire and a margin, and what could not go is dropped.
TEST(WholeLineStalled, the_close_waits_only_for_the_line_time) {
    struct Case {
        const char* what;
        std::string line;
        bool writeEnds;  // the line fits in the FIFO
    };
    const Case cases[] = {
        {"line held in the FIFO", "ab\n", true},
        {"line held in the write", kLine, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BareLine wire;
        SlowUart uart{4, 2};
        uart.Stall();
        CSerial port;
        ASSERT_EQ(port.Open(wire.DeviceName().c_str(), 0, 0, true), 0);
        ASSERT_EQ(port.SetLineSettings(9600, 8, 0, 0), 0);
        ErrorCode result = -1;
        std::thread writer([&] {
            result = port.Write(c.line.data(), static_cast<std::uint32_t>(c.line.size()), nullptr, nullptr, kInfinite);
        });
        ASSERT_TRUE(uart.WaitTaken(std::min<std::size_t>(c.line.size(), 4), 5000));
        if (c.writeEnds) writer.join();
        Clock::time_point start = Clock::now();
        EXPECT_EQ(port.Close(), 0);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
        if (!c.writeEnds) writer.join();
        EXPECT_EQ(result, c.writeEnds ? kErrorSuccess : kErrorOperationAborted);
        EXPECT_EQ(FarEnd(wire), "");
    }
}

// The worker's side: a quit while a line goes out lets it finish; the next line does
// not begin; the close after it loses nothing.
TEST_F(WholeLine, a_quit_keeps_the_console_line_in_flight_and_sends_no_other) {
    port.Close();
    ASSERT_EQ(SerialPort.OpenWithListener(wire.DeviceName().c_str(), 0, 0), 0);
    ASSERT_EQ(SerialPort.SetLineSettings(9600, 8, 0, 0), 0);
    uart.HoldAfter(kHeldAt, 150);
    std::thread worker([] {
        WriteToConsole(kLine.c_str());
        WriteToConsole("stop\n");
        SerialPort.Close();
    });
    ASSERT_TRUE(uart.WaitTaken(kHeldAt, 5000));
    ControlBlock.quit = true;
    worker.join();
    ControlBlock.quit = false;
    EXPECT_EQ(FarEnd(wire), kLine);
}
