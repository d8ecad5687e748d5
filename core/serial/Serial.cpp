/*
 * Wraps one backend device in a serial port object with Windows-style calls. Open claims the
 * device under writeGate, then sets queue sizes, the event mask, non-blocking reads and the
 * default configuration. Each write is counted between BeginWrite and EndWrite, so Close and
 * EndWrites can let the line in flight finish, or cut it off, before output is drained and the
 * device goes. Line settings change by read-modify-write in ChangeLineState. Reads, writes and
 * event waits run through Transfer, which finishes each operation before returning. Most calls
 * clear lastError on entry and report failure through Fail.
 */
#include "serial/Serial.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "serial/PortBackend.h"

ErrorCode ProbePort(const char16_t* name) { return PortProbe(name); }

CSerial::~CSerial() { CSerial::Close(); }

ErrorCode CSerial::Open(const char16_t* name, std::uint32_t inQueue, std::uint32_t outQueue,
                        bool overlapped) {
    lastError = 0;
    ErrorCode e = kErrorSuccess;
    {
        // The gate keeps a concurrent Close or BeginWrite from seeing a half-set portHandle; only
        // the claim itself needs it.
        std::lock_guard<std::mutex> gate(writeGate);
        if (portHandle) return Fail(kErrorAlreadyInitialized);
        PortDevice* device = nullptr;
        e = PortOpen(name, &device);
        if (e != kErrorSuccess) return Fail(e);
        LineState state;
        // An unreadable state leaves lineBaud at 0, which WireTimeLimit counts as 300 baud.
        lineBaud = PortGetState(device, &state) == kErrorSuccess ? state.baudRate : 0;
        portHandle = device;
        // These flags may remain from an earlier session on the same object.
        closing = false;
        outputStopped = false;
    }
    // The event's presence is what lets Transfer accept a record or a finite time-out.
    if (overlapped) ioEvent = new ManualResetEvent;
    if (inQueue != 0 || outQueue != 0) {
        e = PortSetQueueSizes(portHandle, inQueue, outQueue);
        if (e != kErrorSuccess) {
            // A failed queue setup undoes the whole open, so the port is never left half
            // configured.
            Close();
            return Fail(e);
        }
    }
    SetEventMask(kOpenEventMask);
    SetReadMode(ReadNonBlocking);
    PortApplyDefaultConfig(portHandle);  // result not checked, as on Windows
    // The result is lastError as the setup calls after the lock leave it, not only the result of
    // the open.
    return lastError;
}

ErrorCode CSerial::Close() {
    lastError = 0;
    std::unique_lock<std::mutex> gate(writeGate);
    if (!portHandle) return 0;
    // Setting closing under the gate makes BeginWrite refuse new lines before FinishOutput starts
    // waiting for the last ones.
    closing = true;
    FinishOutput(gate);
    delete ioEvent;
    ioEvent = nullptr;
    PortClose(portHandle);
    portHandle = nullptr;
    lastError = 0;  // a write that another thread had to end said otherwise
    return 0;
}

// The port stays open, but BeginWrite refuses every later write; pending ones finish or are cut
// off as in Close.
void CSerial::EndWrites() {
    std::unique_lock<std::mutex> gate(writeGate);
    writesEnded = true;
    if (portHandle) FinishOutput(gate);
}

// writers and writingBytes let FinishOutput wait for the writes in flight for as long as their
// bytes need on the wire.
bool CSerial::BeginWrite(std::uint32_t count) {
    std::lock_guard<std::mutex> gate(writeGate);
    if (!portHandle || closing || writesEnded) return false;
    ++writers;
    writingBytes += count;
    return true;
}

void CSerial::EndWrite(std::uint32_t count) {
    {
        std::lock_guard<std::mutex> gate(writeGate);
        --writers;
        writingBytes -= count;
    }
    // The notify comes after the gate is released, so FinishOutput can take it again at once.
    writeDone.notify_all();
}

// wait_for releases the gate while it waits, so EndWrite can lock it. For example, 100 bytes in
// flight at 9600 baud are given 2*100*11*1000/9600 + 1000 = 1229 ms.
void CSerial::FinishOutput(std::unique_lock<std::mutex>& gate) {
    // The line in flight goes out first. A device that has not taken it within its
    // time on the wire has stopped: only then is the write ended where it is.
    if (!writeDone.wait_for(gate, std::chrono::milliseconds(WireTimeLimit(writingBytes)),
                            [this] { return writers == 0; })) {
        // This also ends every later write on the device, which cannot matter here because closing
        // or writesEnded is already set.
        PortCancelWrite(portHandle);
        writeDone.wait(gate, [this] { return writers == 0; });  // a cancelled write ends at once
    }
    // Then what the driver holds: a driver may drop it at the close. A device that
    // stopped taking a line sends none of it either.
    std::uint32_t queued = 0;
    if (PortQueuedOutput(portHandle, &queued) == kErrorSuccess) {
        // After a write has timed out or been aborted, a limit of 0 drops the driver's queue
        // instead of waiting for it.
        PortDrainOutput(portHandle, outputStopped ? 0 : WireTimeLimit(queued));
    }
}

std::uint32_t CSerial::WireTimeLimit(std::uint32_t bytes) const {
    // Eleven bits a byte (start, eight data, parity, stop) twice over and a second:
    // room for a busy system and a driver's own pace. An unknown rate counts as slow.
    constexpr std::uint64_t kSlowestBaud = 300;
    const std::uint64_t baud = std::max<std::uint64_t>(lineBaud.load(), kSlowestBaud);
    // Example: 10 bytes with lineBaud 0 give 2*10*11*1000/300 + 1000 = 1733 ms; 0 bytes always
    // give 1000 ms.
    const std::uint64_t ms = 2 * std::uint64_t{bytes} * 11 * 1000 / baud + 1000;
    // Capping the value below kInfinite keeps a huge count from being read as "no limit".
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(ms, kInfinite - 1));
}

std::uint32_t CSerial::WriteTimeLimit(std::uint32_t bytes) const {
    constexpr std::uint32_t kStoppedAfterMs = 5000;
    const std::uint32_t wire = WireTimeLimit(bytes);
    // Five seconds beyond the wire time, saturating; for example, 100 bytes at 9600 baud allow
    // 1229 + 5000 = 6229 ms.
    return wire < kInfinite - kStoppedAfterMs ? wire + kStoppedAfterMs : kInfinite - 1;
}

// Fields that change leaves alone keep their values as read. If change refuses, nothing is written
// to the device.
template <typename Change>
ErrorCode CSerial::ChangeLineState(Change change) {
    lastError = 0;
    if (!portHandle) return Fail(kErrorInvalidHandle);
    LineState state;
    ErrorCode e = PortGetState(portHandle, &state);
    if (e != kErrorSuccess) return Fail(e);
    e = change(state);
    if (e != kErrorSuccess) return Fail(e);
    e = PortSetState(portHandle, state);
    if (e != kErrorSuccess) return Fail(e);
    return lastError;
}

ErrorCode CSerial::SetLineSettings(std::int32_t baud, std::uint8_t dataBits,
                                   std::uint8_t parity, std::uint8_t stopBits) {
    ErrorCode e = ChangeLineState([&](LineState& s) {
        s.baudRate = static_cast<std::uint32_t>(baud);
        s.byteSize = dataBits;
        s.parity = parity;
        s.stopBits = stopBits;
        s.fParity = parity != 0;
        return kErrorSuccess;
    });
    // lineBaud follows only a rate the device accepted, so the write time limits use the rate
    // actually in effect.
    if (e == kErrorSuccess) lineBaud = static_cast<std::uint32_t>(baud);
    return e;
}

ErrorCode CSerial::SetEventCharacter(std::uint8_t character, bool adjustMask) {
    ErrorCode maskError = kErrorSuccess;
    ErrorCode e = ChangeLineState([&](LineState& s) {
        s.evtChar = static_cast<char>(character);
        // The mask is set between reading and writing the line state. Its error counts only if the
        // state itself was stored.
        if (adjustMask) maskError = SetEventMask(QueryEventMask() | kEventRxFlag);
        return kErrorSuccess;
    });
    if (e == kErrorSuccess && maskError != kErrorSuccess) return Fail(maskError);
    return e;
}

ErrorCode CSerial::SetEventMask(std::uint32_t mask) {
    lastError = 0;
    if (!portHandle) return Fail(kErrorInvalidHandle);
    // A new mask completes a pending event wait, as SetCommMask does.
    ErrorCode e = PortWakeWaiter(portHandle);
    if (e != kErrorSuccess) return Fail(e);
    eventMask = mask;
    return 0;
}

template <typename Operation>
ErrorCode CSerial::Transfer(CompletionRecord* record, std::uint32_t timeout, Operation operation) {
    if (!portHandle) return Fail(kErrorInvalidHandle);
    // Without ioEvent, only a plain call is allowed: no record and an unlimited time-out.
    if (!ioEvent && (record != nullptr || timeout != kInfinite)) return Fail(kErrorInvalidFunction);
    // With the caller's record the operation finishes here and signals its event: POSIX
    // has no overlapped completion to hand back. With the local record the time-out
    // bounds the wait.
    std::uint32_t limit = (ioEvent && record == nullptr) ? timeout : kInfinite;
    ErrorCode e = operation(limit);
    if (e != kErrorSuccess) return Fail(e);
    // The caller's event is signalled only on success, and only after the operation has already
    // finished.
    if (record && record->event) record->event->Set();
    return 0;
}

ErrorCode CSerial::WaitForEvent(CompletionRecord* record, std::uint32_t timeout) {
    lastError = 0;
    return Transfer(record, timeout, [&](std::uint32_t limit) {
        std::uint32_t events = 0;
        ErrorCode e = PortWaitEvent(portHandle, eventMask.load(), &events, limit);
        // reportedEvents keeps its old value when the wait fails.
        if (e == kErrorSuccess) reportedEvents = events;
        return e;
    });
}

namespace {
// The flow-control bits each mode sets; all other bits stay as read.
struct FlowBits {
    bool ctsOut, dsrOut;
    std::uint8_t dtr, rts;
    bool xonOut, xonIn;
};
constexpr FlowBits kFlowModes[] = {
    {false, false, 0, 0, false, false},  // FlowNone
    {true, true, 2, 2, false, false},    // FlowHardware: handshake on DTR and RTS
    {false, false, 0, 0, true, true},    // FlowSoftware: XON/XOFF both ways
};
}  // namespace

ErrorCode CSerial::SetFlowControl(int mode) {
    return ChangeLineState([&](LineState& s) {
        // The line state was read first, so a closed port reports that before the mode.
        if (mode < FlowNone || mode > FlowSoftware) return kStatusInvalidArg;
        const FlowBits& bits = kFlowModes[mode];
        s.fOutxCtsFlow = bits.ctsOut;
        s.fOutxDsrFlow = bits.dsrOut;
        s.fDtrControl = bits.dtr;
        s.fRtsControl = bits.rts;
        s.fOutX = bits.xonOut;
        s.fInX = bits.xonIn;
        return kErrorSuccess;
    });
}

ErrorCode CSerial::SetReadMode(int mode) {
    lastError = 0;
    if (!portHandle) return Fail(kErrorInvalidHandle);
    bool blocking = false;
    // The current setting is read first so that a failing device is reported before a bad mode.
    // The value read is not used.
    ErrorCode e = PortGetReadBlocking(portHandle, &blocking);
    if (e != kErrorSuccess) return Fail(e);
    if (mode != ReadNonBlocking && mode != ReadBlocking) return Fail(kStatusInvalidArg);
    e = PortSetReadBlocking(portHandle, mode == ReadBlocking);
    if (e != kErrorSuccess) return Fail(e);
    return 0;
}

namespace {
// failure is the value returned for a closed port or an unreadable state: -1 for the numeric
// queries, 0 for the event character.
template <typename Field>
std::int32_t QueryState(PortDevice* device, std::atomic<ErrorCode>& lastError,
                        std::int32_t failure, Field field) {
    lastError = 0;
    if (!device) {
        lastError = kErrorInvalidHandle;
        return failure;
    }
    LineState s;
    ErrorCode e = PortGetState(device, &s);
    if (e != kErrorSuccess) {
        lastError = e;
        return failure;
    }
    return field(s);
}
}  // namespace

std::int32_t CSerial::QueryBaudRate() {
    return QueryState(portHandle, lastError, -1,
                      [](const LineState& s) { return static_cast<std::int32_t>(s.baudRate); });
}

std::int32_t CSerial::QueryDataBits() {
    return QueryState(portHandle, lastError, -1,
                      [](const LineState& s) { return std::int32_t{s.byteSize}; });
}

std::int32_t CSerial::QueryParity() {
    return QueryState(portHandle, lastError, -1, [](const LineState& s) {
        // A stored parity kind counts only while parity checking is on; otherwise it reads as 0.
        return s.fParity ? std::int32_t{s.parity} : 0;
    });
}

std::int32_t CSerial::QueryStopBits() {
    return QueryState(portHandle, lastError, -1,
                      [](const LineState& s) { return std::int32_t{s.stopBits}; });
}

std::int32_t CSerial::QueryFlowControl() {
    return QueryState(portHandle, lastError, -1, [](const LineState& s) {
        // Hardware flow is checked first and needs handshake on both DTR and RTS. A mixed state
        // reads as FlowNone.
        if (s.fDtrControl == 2 && s.fRtsControl == 2) return FlowHardware;
        if (s.fOutX && s.fInX) return FlowSoftware;
        return FlowNone;
    });
}

std::uint32_t CSerial::QueryEventMask() {
    lastError = 0;
    if (!portHandle) {
        lastError = kErrorInvalidHandle;
        return 0;
    }
    // The mask is the value last stored by SetEventMask; the device is not asked.
    return eventMask;
}

std::uint8_t CSerial::QueryEventCharacter() {
    return static_cast<std::uint8_t>(QueryState(portHandle, lastError, 0, [](const LineState& s) {
        return std::int32_t{static_cast<unsigned char>(s.evtChar)};
    }));
}

ErrorCode CSerial::WriteText(const char* text, std::uint32_t* written, CompletionRecord* record,
                             std::uint32_t timeout) {
    // The terminating zero is not sent.
    return Write(text, static_cast<std::uint32_t>(std::strlen(text)), written, record, timeout);
}

ErrorCode CSerial::Write(const void* data, std::uint32_t count, std::uint32_t* written,
                         CompletionRecord* record, std::uint32_t timeout) {
    lastError = 0;
    std::uint32_t local = 0;
    if (!written) written = &local;
    *written = 0;
    // Closed, closing or ended: the line is not begun.
    if (!BeginWrite(count)) return Fail(kErrorInvalidHandle);
    // The grace after Ending() reports true is the line's own wire time, so a line under way can
    // still finish.
    const WriteEnding ending{[](const void* self) { return static_cast<const CSerial*>(self)->Ending(); }, this,
                             WireTimeLimit(count)};
    ErrorCode e = Transfer(record, timeout, [&](std::uint32_t limit) {
        return PortWrite(portHandle, data, count, written, limit, &ending);
    });
    // A write that timed out or was aborted marks the line stopped, so FinishOutput drops the
    // driver's queue instead of draining it.
    if (e == kErrorTimeout || e == kErrorOperationAborted) outputStopped = true;
    // Every write that BeginWrite admitted reaches this point, successful or not, so the counts
    // stay balanced.
    EndWrite(count);
    return e;
}

ErrorCode CSerial::Read(void* buffer, std::uint32_t count, std::uint32_t* read,
                        CompletionRecord* record, std::uint32_t timeout) {
    lastError = 0;
    std::uint32_t local = 0;
    if (!read) read = &local;
    *read = 0;
    // Reads are not counted like writes, so Close does not wait for them.
    return Transfer(record, timeout, [&](std::uint32_t limit) {
        return PortRead(portHandle, buffer, count, read, limit);
    });
}
