#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "console/ReplyReader.h"
#include "serial/SerialReadln.h"
#include "state/ControlBlock.h"
#include "support/Simulator.h"
#include "support/SlowUart.h"

// A line that has begun to go out reaches the controller whole, however the port is
// closed: the controller keeps half a line in its buffer and runs it, completed by
// the next session's first line end. The driver is a slow UART that takes a few bytes
// per write and drops what it holds at its close.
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

// A port at 9600 baud on a slow UART of 4 bytes that sends a byte every 2 ms (about
// 9600 baud).
struct SlowPort {
    SlowPort() {
        EXPECT_EQ(port.Open(wire.DeviceName().c_str(), 0, 0, true), 0);
        EXPECT_EQ(port.SetLineSettings(9600, 8, 0, 0), 0);
    }
    ErrorCode Write(const std::string& line, std::uint32_t* written = nullptr) {
        return port.Write(line.data(), static_cast<std::uint32_t>(line.size()), written, nullptr, kInfinite);
    }

    BareLine wire;
    SlowUart uart{4, 2};
    CSerial port;
};
}  // namespace

TEST(WholeLine, a_close_after_the_write_waits_until_the_uart_has_sent_it) {
    SlowPort slow;
    std::uint32_t written = 0;
    ASSERT_EQ(slow.Write(kLine, &written), 0);
    EXPECT_EQ(written, kLine.size());
    EXPECT_EQ(slow.port.Close(), 0);
    EXPECT_EQ(FarEnd(slow.wire), kLine);
}

// From another thread while the line is half out: the worker's close at a quit, and
// the end of writes of a process about to be ended (a closed console window).
TEST(WholeLine, ending_the_port_during_the_write_waits_for_the_line_and_no_other_begins) {
    struct Case {
        const char* what;
        std::function<void(CSerial&)> end;
        bool reopenedWrites;  // a later open writes again
    };
    const Case cases[] = {
        {"close", [](CSerial& port) { EXPECT_EQ(port.Close(), 0); }, true},
        {"end of writes", [](CSerial& port) { port.EndWrites(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlowPort slow;
        slow.uart.HoldAfter(kHeldAt, 150);
        ErrorCode result = -1;
        std::uint32_t written = 0;
        std::thread writer([&] { result = slow.Write(kLine, &written); });
        ASSERT_TRUE(slow.uart.WaitTaken(kHeldAt, 5000));
        c.end(slow.port);
        EXPECT_EQ(slow.uart.Queued(), 0u);  // sent, not just handed over
        writer.join();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(written, kLine.size());

        std::uint32_t more = 9;
        EXPECT_EQ(slow.Write("stop\n", &more), kErrorInvalidHandle);
        EXPECT_EQ(more, 0u);
        slow.port.Close();
        // Taken before the port opens again: an open empties the terminal's queues, and
        // a pseudo-terminal's hold bytes a real line would have delivered already.
        std::string far = FarEnd(slow.wire);
        ASSERT_EQ(slow.port.Open(slow.wire.DeviceName().c_str(), 0, 0, true), 0);
        EXPECT_EQ(slow.Write("\n") == kErrorSuccess, c.reopenedWrites);
        slow.port.Close();
        far += FarEnd(slow.wire);
        EXPECT_EQ(far, c.reopenedWrites ? kLine + "\n" : kLine);
    }
}

// A UART that never sends again: the close still ends, within the line's time on the
// wire and a margin, and what could not go is dropped.
TEST(WholeLine, a_stalled_uart_holds_the_close_only_for_the_line_time) {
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
        SlowPort slow;
        slow.uart.Stall();
        ErrorCode result = -1;
        std::thread writer([&] { result = slow.Write(c.line); });
        ASSERT_TRUE(slow.uart.WaitTaken(std::min<std::size_t>(c.line.size(), 4), 5000));
        if (c.writeEnds) writer.join();
        Clock::time_point start = Clock::now();
        EXPECT_EQ(slow.port.Close(), 0);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
        if (!c.writeEnds) writer.join();
        EXPECT_EQ(result, c.writeEnds ? kErrorSuccess : kErrorOperationAborted);
        EXPECT_EQ(FarEnd(slow.wire), "");
    }
}

// The worker's side: a quit while a line goes out lets it finish; the next line does
// not begin; the close after it loses nothing.
TEST(WholeLine, a_quit_keeps_the_console_line_in_flight_and_sends_no_other) {
    BareLine wire;
    SlowUart uart{4, 2};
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

// A device that takes a few bytes of a console line and then nothing (flow control held
// for good, an adapter that stopped): the write ends after the line's time limit as a
// lost line, or about a second after a quit, and the port closes at once, dropping
// what the device holds. The worker would otherwise wait for ever, and with it Exit,
// SIGTERM and a logout.
TEST(WholeLine, a_console_line_the_port_never_takes_ends_the_write) {
    struct Case {
        const char* what;
        bool quit;
        std::chrono::seconds within;  // from the quit, else from the start
    };
    const Case cases[] = {
        {"the line's time runs out", false, std::chrono::seconds(30)},
        {"a quit", true, std::chrono::seconds(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BareLine wire;
        SlowUart uart{4, 2};
        ASSERT_EQ(SerialPort.OpenWithListener(wire.DeviceName().c_str(), 0, 0), 0);
        ASSERT_EQ(SerialPort.SetLineSettings(9600, 8, 0, 0), 0);
        uart.Stall();  // it takes a FIFO's worth and sends nothing
        std::atomic<bool> written{false};
        std::thread worker([&] {
            WriteToConsole(kLine.c_str());
            written = true;
        });
        ASSERT_TRUE(uart.WaitTaken(4, 5000));
        Clock::time_point start = Clock::now();
        if (c.quit) ControlBlock.quit = true;
        while (!written && Clock::now() - start < c.within) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(written) << "the write still waits";
        if (!written) SerialPort.Close();  // a close ends a stopped write
        worker.join();
        EXPECT_EQ(SerialPort.LineLost(), !c.quit);
        // The port closes at once: what the device holds of a line it stopped taking
        // goes nowhere.
        const Clock::time_point closing = Clock::now();
        SerialPort.Close();
        EXPECT_LT(Clock::now() - closing, std::chrono::milliseconds(800));
        if (c.quit) {
            EXPECT_LT(Clock::now() - start, c.within);
        }
        ControlBlock.quit = false;
        EXPECT_EQ(FarEnd(wire), "");
    }
}
