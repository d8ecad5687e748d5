#pragma once
// CSerial: one serial port of the operating system. Every operation stores a Windows
// system error code in lastError (0 on success) and returns it; the queries return
// their value and leave the error in lastError. Nothing throws.
//   1    a completion record or finite time-out on a port opened without overlap
//   6    the port is not open
//   1247 Open on an open port
//   1460 a wait ran out of time (the operation was cancelled)
//   0x80070057 a mode argument out of range
// Reads (listener thread) and writes (worker thread) may run at the same time; one
// thread at a time opens, closes and changes settings. A write that has begun is never
// cut short by a close: Close (from any thread) and EndWrites let it finish and the
// driver send it, each bounded by its time on the wire, so the controller never keeps
// half a line to run with the next session's first line end.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/ErrorCodes.h"
#include "platform/Event.h"

struct PortDevice;

constexpr std::uint32_t kEventRxChar = 0x0001;  // EV_RXCHAR
constexpr std::uint32_t kEventRxFlag = 0x0002;  // EV_RXFLAG
constexpr std::uint32_t kEventBreak = 0x0040;   // EV_BREAK
constexpr std::uint32_t kEventError = 0x0080;   // EV_ERR
constexpr std::uint32_t kOpenEventMask = 0xC1;

// Line errors as a port reports them (ClearCommError's bits).
constexpr std::uint32_t kLineErrorOverflow = 0x0001;  // CE_RXOVER: the input queue was full
constexpr std::uint32_t kLineErrorOverrun = 0x0002;   // CE_OVERRUN: the UART lost a byte
constexpr std::uint32_t kLineErrorParity = 0x0004;    // CE_RXPARITY
constexpr std::uint32_t kLineErrorFraming = 0x0008;   // CE_FRAME

enum FlowMode : int { FlowNone = 0, FlowHardware = 1, FlowSoftware = 2 };
enum ReadMode : int { ReadNonBlocking = 0, ReadBlocking = 1 };

// A completion record: "completed" signals its event.
struct CompletionRecord {
    ManualResetEvent* event = nullptr;
};

// Opens and closes a device at once, as a port scan does: 0 for a free port, else
// the code an open would give.
ErrorCode ProbePort(const char16_t* name);

class CSerial {
public:
    CSerial() = default;
    CSerial(const CSerial&) = delete;
    CSerial& operator=(const CSerial&) = delete;
    virtual ~CSerial();

    virtual ErrorCode Open(const char16_t* name, std::uint32_t inQueue, std::uint32_t outQueue,
                           bool overlapped);
    virtual ErrorCode Close();
    virtual ErrorCode SetLineSettings(std::int32_t baud, std::uint8_t dataBits,
                                      std::uint8_t parity, std::uint8_t stopBits);
    virtual ErrorCode SetEventCharacter(std::uint8_t character, bool adjustMask);
    virtual ErrorCode SetEventMask(std::uint32_t mask);
    virtual ErrorCode WaitForEvent(CompletionRecord* record, std::uint32_t timeout);
    virtual ErrorCode SetFlowControl(int mode);
    virtual ErrorCode SetReadMode(int mode);
    virtual std::int32_t QueryBaudRate();
    virtual std::int32_t QueryDataBits();
    virtual std::int32_t QueryParity();
    virtual std::int32_t QueryStopBits();
    virtual std::int32_t QueryFlowControl();
    virtual std::uint32_t QueryEventMask();
    virtual std::uint8_t QueryEventCharacter();
    virtual ErrorCode WriteText(const char* text, std::uint32_t* written,
                                CompletionRecord* record, std::uint32_t timeout);
    virtual ErrorCode Write(const void* data, std::uint32_t count, std::uint32_t* written,
                            CompletionRecord* record, std::uint32_t timeout);
    virtual ErrorCode Read(void* buffer, std::uint32_t count, std::uint32_t* read,
                           CompletionRecord* record, std::uint32_t timeout);

    // How long a write of `bytes` may take before the device counts as stopped (flow
    // control held for good, an adapter that takes no more): twice its time on the wire
    // at the port's rate and a few seconds.
    std::uint32_t WriteTimeLimit(std::uint32_t bytes) const;

    ErrorCode LastError() const { return lastError.load(); }
    bool IsOpen() const { return portHandle != nullptr; }

    // For a process about to end: the write in flight and what the driver holds go out
    // (each bounded as in Close), and no write begins after it, on this open or a later
    // one (they fail with 6). Any thread.
    void EndWrites();

protected:
    ErrorCode Fail(ErrorCode code) {
        lastError = code;
        return code;
    }
    // Reads the line state, lets `change` edit it, writes it back.
    template <typename Change>
    ErrorCode ChangeLineState(Change change);
    // The completion handling shared by Read, Write and WaitForEvent: checks that the
    // call may run, runs `operation` with its wait limit, signals the caller's record.
    template <typename Operation>
    ErrorCode Transfer(CompletionRecord* record, std::uint32_t timeout, Operation operation);

    // The write gate: a write runs between BeginWrite and EndWrite; Close and EndWrites
    // shut the gate and wait for it.
    bool BeginWrite(std::uint32_t count);
    void EndWrite(std::uint32_t count);
    void FinishOutput(std::unique_lock<std::mutex>& gate);
    // How long `bytes` may take on the wire at the port's baud rate.
    std::uint32_t WireTimeLimit(std::uint32_t bytes) const;
    // Whether the program is ending: a write in flight then has only its line's time on
    // the wire (as a close gives it) and is ended where it is after that. Asked by the
    // writing thread while its write waits.
    virtual bool Ending() const { return false; }

    std::atomic<ErrorCode> lastError{0};
    std::atomic<PortDevice*> portHandle{nullptr};  // read by observers on other threads
    std::atomic<std::uint32_t> reportedEvents{0};
    std::atomic<std::uint32_t> eventMask{0};
    ManualResetEvent* ioEvent = nullptr;

private:
    std::mutex writeGate;  // held by Open, Close and EndWrites, briefly by writes
    std::condition_variable writeDone;
    int writers = 0;                 // writes between BeginWrite and EndWrite
    std::uint32_t writingBytes = 0;  // their bytes
    bool closing = false;        // Close shut the gate on this open
    bool writesEnded = false;    // EndWrites shut it for good
    std::atomic<bool> outputStopped{false};  // a write was ended before the device took it
    std::atomic<std::uint32_t> lineBaud{0};  // 0 until known
};
