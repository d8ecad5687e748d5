/*
 * Tests CSerial's open rules, line settings, flow control, read modes and completion rules on a
 * BareLine pseudo-terminal, plus a CSerialEx listener start and stop. Each test opens its own
 * port. Calls made before an open fail with kErrorInvalidHandle, and refused settings leave the
 * earlier ones in place. A port opened without overlap refuses a timed write and a read with a
 * completion record, while an overlapped port honours a timeout and signals the caller's event.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "serial/SerialReadln.h"
#include "support/Simulator.h"
#include "support/System.h"

namespace {
// HandlePortEvent ignores every event, so the listener can run without consuming anything.
class TestPort : public CSerialEx {
public:
    void HandlePortEvent(std::uint32_t, std::uint32_t) override {}
};
}  // namespace

TEST(Serial, open_reports_missing_and_already_open) {
    BareLine wire;
    CSerial port;
    // COM99 lies past the name table, so the open fails as file not found and the port stays
    // closed.
    EXPECT_EQ(port.Open(u"\\\\.\\COM99", 0, 0, true), kErrorFileNotFound);
    EXPECT_FALSE(port.IsOpen());

    ASSERT_EQ(port.Open(wire.DeviceName().c_str(), 0, 0, true), 0);
    EXPECT_EQ(port.QueryEventMask(), kOpenEventMask);
    // A second open on the same object is refused, and the first open stays in place.
    EXPECT_EQ(port.Open(wire.DeviceName().c_str(), 0, 0, true), kErrorAlreadyInitialized);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.Close(), 0);
    EXPECT_EQ(port.Close(), 0);  // closing a closed port is harmless
    // Nonzero queue sizes are accepted when the same object is reopened.
    EXPECT_EQ(port.Open(wire.DeviceName().c_str(), 64, 64, true), 0);
}

TEST(Serial, a_port_held_by_another_open_is_denied) {
    if (UnderWine()) GTEST_SKIP() << "wine lets a second CreateFileW open a COM port that is open";
    BareLine wire;
    CSerial port;
    ASSERT_EQ(port.Open(wire.DeviceName().c_str(), 0, 0, true), 0);
    CSerial other;  // held by another open, even as root
    // Refused with access denied even when the test runs as root. Once the first port closes, the
    // same open succeeds.
    EXPECT_EQ(other.Open(wire.DeviceName().c_str(), 0, 0, true), kErrorAccessDenied);
    EXPECT_EQ(port.Close(), 0);
    EXPECT_EQ(other.Open(wire.DeviceName().c_str(), 64, 64, true), 0);
}

TEST(Serial, settings_modes_and_queries) {
    BareLine wire;
    CSerial port;
    // Before an open, setters fail with an invalid handle, queries return -1, and LastError keeps
    // that failure.
    EXPECT_EQ(port.SetLineSettings(9600, 8, 0, 0), kErrorInvalidHandle);
    EXPECT_EQ(port.QueryBaudRate(), -1);
    EXPECT_EQ(port.LastError(), kErrorInvalidHandle);
    ASSERT_EQ(port.Open(wire.DeviceName().c_str(), 0, 0, true), 0);

    EXPECT_EQ(port.SetLineSettings(9600, 8, 0, 0), 0);
    EXPECT_EQ(port.QueryParity(), 0);
    EXPECT_EQ(port.QueryDataBits(), 8);
    EXPECT_EQ(port.QueryBaudRate(), 9600);
    EXPECT_EQ(port.SetLineSettings(19200, 8, 0, 2), 0);
    EXPECT_EQ(port.QueryStopBits(), 2);
    EXPECT_EQ(port.QueryBaudRate(), 19200);

    EXPECT_EQ(port.SetFlowControl(FlowSoftware), 0);
    EXPECT_EQ(port.QueryFlowControl(), FlowSoftware);
    // 3 is out of range, and the flow control set before it stays in place.
    EXPECT_EQ(port.SetFlowControl(3), kStatusInvalidArg);
    EXPECT_EQ(port.QueryFlowControl(), FlowSoftware);
    EXPECT_EQ(port.SetFlowControl(FlowNone), 0);
    EXPECT_EQ(port.QueryFlowControl(), FlowNone);

    // 2 is not a read mode, so the port keeps its non-blocking default and the read returns at
    // once with 0 bytes despite kInfinite.
    EXPECT_EQ(port.SetReadMode(2), kStatusInvalidArg);
    char byte;
    std::uint32_t got = 7;
    EXPECT_EQ(port.Read(&byte, 1, &got, nullptr, kInfinite), 0);  // still non-blocking
    EXPECT_EQ(got, 0u);

    EXPECT_EQ(port.SetEventCharacter('\n', true), 0);
    EXPECT_EQ(port.QueryEventMask(), kOpenEventMask | kEventRxFlag);
}

// What the driver keeps of the line state: wine keeps neither a DTR handshake nor an
// event character.
TEST(Serial, hardware_flow_and_the_event_character_are_kept) {
    if (UnderWine()) GTEST_SKIP() << "wine's serial driver keeps neither the DTR handshake nor the event character";
    BareLine wire;
    CSerial port;
    ASSERT_EQ(port.Open(wire.DeviceName().c_str(), 0, 0, true), 0);
    EXPECT_EQ(port.SetFlowControl(FlowHardware), 0);
    EXPECT_EQ(port.QueryFlowControl(), FlowHardware);
    EXPECT_EQ(port.SetEventCharacter('\n', false), 0);
    EXPECT_EQ(port.QueryEventCharacter(), '\n');
}

TEST(Serial, completion_rules_for_ports_with_and_without_overlap) {
    BareLine wire;
    CSerial plain;
    ASSERT_EQ(plain.Open(wire.DeviceName().c_str(), 0, 0, false), 0);
    std::uint32_t written = 9;
    // A finite timeout on a port opened without overlap is refused, and written is set to 0 rather
    // than left as it was.
    EXPECT_EQ(plain.Write("abc", 3, &written, nullptr, 100), kErrorInvalidFunction);
    EXPECT_EQ(written, 0u);
    ManualResetEvent event;
    CompletionRecord record{&event};
    char buffer[4];
    EXPECT_EQ(plain.Read(buffer, 1, nullptr, &record, kInfinite), kErrorInvalidFunction);
    // Confirms that the refused write put nothing on the line.
    EXPECT_EQ(wire.ReadAvailable(20), "");
    EXPECT_EQ(plain.WriteText("ok\n", &written, nullptr, kInfinite), 0);
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(wire.ReadAvailable(), "ok\n");
    plain.Close();

    CSerial overlapped;
    ASSERT_EQ(overlapped.Open(wire.DeviceName().c_str(), 0, 0, true), 0);
    // Blocking mode makes the read wait for data, so the 50 ms timeout runs out.
    ASSERT_EQ(overlapped.SetReadMode(ReadBlocking), 0);
    std::uint32_t got = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(overlapped.Read(buffer, 1, &got, nullptr, 50), kErrorTimeout);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(45));
    EXPECT_EQ(got, 0u);

    // With the caller's record a finished operation signals the record's event.
    wire.Write("z");
    EXPECT_EQ(overlapped.Read(buffer, 1, &got, &record, kInfinite), 0);
    // Wait(0) only tests the event, which must already be set when Read returns.
    EXPECT_TRUE(event.Wait(0));
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(buffer[0], 'z');
}

TEST(Serial, a_mask_change_wakes_a_pending_event_wait) {
    BareLine wire;
    TestPort port;
    ASSERT_EQ(port.Open(wire.DeviceName().c_str(), 0, 0, false), 0);
    ASSERT_EQ(port.StartListener(), 0);
    EXPECT_TRUE(port.ListenerRunning());
    auto start = std::chrono::steady_clock::now();
    // Stopping changes the event mask, which wakes the listener's pending wait. The stop therefore
    // ends well within 500 ms instead of waiting for a byte that never comes.
    EXPECT_EQ(port.StopListener(kInfinite), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_FALSE(port.ListenerRunning());
    EXPECT_EQ(port.Close(), 0);
}
