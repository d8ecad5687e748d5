/*
 * Drives the port's listener thread through injected failures of its wait, read and state calls.
 * PortFaults makes the next N calls fail with a chosen error, and BareLine plays the far end of
 * the line. A bounded run of failures must leave the listener running and the received bytes
 * intact, while a fault that never stops must end the listener with LineLost set. A second test
 * raises line-error flags and checks that they are counted and logged before the line that carried
 * them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include "console/ReplyReader.h"
#include "console/TrafficLog.h"
#include "serial/SerialReadln.h"
#include "state/ConsoleLine.h"
#include "support/PortFaults.h"
#include "support/Simulator.h"

// Real adapters fail an event wait now and then (a USB driver after a purge or a
// suspend) and noisy lines raise line errors; neither is a lost line. Only a device
// that is gone or refuses every call ends it; a hang-up still does at once.
namespace {
using Clock = std::chrono::steady_clock;

// Polls the predicate every 5 ms until it holds or the deadline passes. It returns false only on
// timeout, so callers can assert on the result.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// One injected fault: which port call fails, how many calls in a row fail (kAlways means every
// call) and the error that is reported.
struct Fault {
    PortCall call;
    int count;
    int error;
};

// `lost` says whether the case must end the listener and set LineLost, or must leave the line
// working.
struct FaultCase {
    const char* what;
    std::vector<Fault> faults;
    bool lost;
};

constexpr int kAlways = PortFaults::kAlways;
#ifdef _WIN32
// The first three cases fail a bounded number of times and must be survived. The last two never
// stop failing and must lose the line.
const FaultCase kFaultCases[] = {
    {"a wait refused once", {{PortCall::Wait, 1, ERROR_OPERATION_ABORTED}}, false},
    {"waits refused by a driver after a suspend", {{PortCall::Wait, 4, ERROR_GEN_FAILURE}}, false},
    {"waits that complete with an error", {{PortCall::WaitResult, 3, ERROR_OPERATION_ABORTED}}, false},
    {"every wait refused", {{PortCall::Wait, kAlways, ERROR_GEN_FAILURE}}, true},
    {"a device pulled out refuses every call",
     {{PortCall::Wait, kAlways, ERROR_ACCESS_DENIED}, {PortCall::State, kAlways, ERROR_ACCESS_DENIED}}, true},
};
#else
// EINTR, EAGAIN and a few ENOMEM failures are passing conditions. Only the unbounded ENOMEM wait
// loses the line.
const FaultCase kFaultCases[] = {
    {"interrupted waits", {{PortCall::Wait, 3, EINTR}}, false},
    {"waits without resources for a moment", {{PortCall::Wait, 3, EAGAIN}}, false},
    {"waits out of memory for a moment", {{PortCall::Wait, 4, ENOMEM}}, false},
    {"interrupted reads", {{PortCall::Read, 3, EINTR}}, false},
    {"reads that find nothing after all", {{PortCall::Read, 3, EAGAIN}}, false},
    {"every wait refused", {{PortCall::Wait, kAlways, ENOMEM}}, true},
};
#endif
}  // namespace

TEST(ListenerFaults, only_a_device_that_fails_every_wait_loses_the_line) {
    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(c.what);
        BareLine wire;
        PortFaults faults;
        ASSERT_EQ(SerialPort.OpenWithListener(wire.DeviceName().c_str(), 0, 0), 0);
        for (const Fault& f : c.faults) faults.Fail(f.call, f.count, f.error);
        wire.Write("x");  // wakes the listener: the faults come with its next calls
        if (c.lost) {
            EXPECT_TRUE(WaitFor([] { return SerialPort.LineLost(); }));
            EXPECT_FALSE(SerialPort.ListenerRunning());
        } else {
            // Pending() reaching 0 means the listener has made every bounded failing call, so the
            // faults are behind it before more data is sent.
            ASSERT_TRUE(WaitFor([&] { return faults.Pending() == 0; }));
            wire.Write("after\n");
            ASSERT_TRUE(WaitFor([] { return SerialPort.PendingLines() != 0; }));
            char line[kLineBufferSize];
            EXPECT_GT(SerialPort.TakeLine(line), 0);
            // The wake byte "x" had no line end, so it stayed as a partial line and is joined by
            // "after".
            EXPECT_STREQ(line, "xafter");
            EXPECT_FALSE(SerialPort.LineLost());
            EXPECT_TRUE(SerialPort.ListenerRunning());
        }
        EXPECT_EQ(SerialPort.Close(), 0);
    }
}

// Framing, parity and overrun errors are counted, shown in the traffic log before the
// line they came with, and leave the line open.
TEST(ListenerFaults, line_errors_are_counted_in_the_traffic_log) {
    BareLine wire;
    PortFaults faults;
    ASSERT_EQ(SerialPort.OpenWithListener(wire.DeviceName().c_str(), 0, 0), 0);
    // Empties the traffic log of anything the open produced, so that only this test's entries are
    // compared later.
    TrafficLine drained[64];
    while (TakeTraffic(drained, 64) > 0) {
    }
    // The counts are cumulative across the port's life, so the test compares differences against
    // this snapshot.
    const CSerialEx::LineErrorCounts before = SerialPort.LineErrors();
    struct Noisy {
        std::uint32_t errors;
        const char* line;
    };
    const Noisy noisy[] = {{kLineErrorFraming | kLineErrorParity | kLineErrorOverrun, "n.ise"},
                           {kLineErrorFraming, "more"}};
    for (const Noisy& n : noisy) {
        // Armed before the write, so the listener reports these flags with this line's bytes.
        faults.RaiseLineErrors(n.errors);
        wire.Write(std::string(n.line) + "\r\n");
        ASSERT_TRUE(WaitFor([] { return SerialPort.PendingLines() != 0; }));
        ASSERT_NE(ReadConsoleLine(), 0);
        EXPECT_STREQ(ConsoleLine, n.line);
    }
    const CSerialEx::LineErrorCounts after = SerialPort.LineErrors();
    // Framing was raised in both writes; parity and overrun were raised in the first only.
    EXPECT_EQ(after.framing - before.framing, 2u);
    EXPECT_EQ(after.parity - before.parity, 1u);
    EXPECT_EQ(after.overrun - before.overrun, 1u);
    std::vector<std::string> logged;
    TrafficLine lines[8];
    for (int i = 0, n = TakeTraffic(lines, 8); i < n; ++i) {
        // Each log entry becomes its direction character, a space and its text. As the expected
        // list shows, "#" marks a line-error note and "<" received text.
        logged.push_back(std::string(1, static_cast<char>(lines[i].direction)) + " " + lines[i].text);
    }
    EXPECT_EQ(logged, (std::vector<std::string>{"# line errors: 1 framing, 1 parity, 1 overrun", "< n.ise",
                                                 "# line errors: 1 framing, 0 parity, 0 overrun", "< more"}));
    EXPECT_FALSE(SerialPort.LineLost());
    EXPECT_TRUE(SerialPort.ListenerRunning());
    EXPECT_EQ(SerialPort.Close(), 0);
}
