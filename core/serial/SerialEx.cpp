#include "serial/SerialEx.h"

#include <chrono>

#include "platform/Threading.h"
#include "serial/PortBackend.h"

CSerialEx::~CSerialEx() { ShutDown(); }

void CSerialEx::ShutDown() {
    if (listenerThread.joinable()) StopListener(kInfinite);
    delete listenerEvent;
    listenerEvent = nullptr;
    CSerial::Close();
}

ErrorCode CSerialEx::Open(const char16_t* name, std::uint32_t inQueue, std::uint32_t outQueue,
                          bool startListener) {
    ErrorCode e = CSerial::Open(name, inQueue, outQueue, true);
    if (e != kErrorSuccess) return e;
    listenerEvent = new ManualResetEvent;
    if (startListener) {
        e = StartListener();
        if (e != kErrorSuccess) return e;
    }
    return lastError;
}

ErrorCode CSerialEx::OpenWithListener(const char16_t* name, std::uint32_t inQueue,
                                      std::uint32_t outQueue) {
    ErrorCode e = CSerial::Open(name, inQueue, outQueue, true);
    if (e != kErrorSuccess) return e;
    listenerEvent = new ManualResetEvent;
    e = StartListener();
    if (e != kErrorSuccess) {
        Close();
        return Fail(e);
    }
    lastError = 0;
    return 0;
}

ErrorCode CSerialEx::StartListener() {
    if (!listenerThread.joinable()) {
        stopRequested = false;
        lineLost = false;
        listenerActive = true;
        try {
            listenerThread = std::thread([this] {
                NameThisThread("zl-listener");
                ListenerLoop();
                if (!stopRequested) lineLost = true;
                listenerActive = false;
            });
        } catch (const std::system_error& error) {
            listenerActive = false;
            return Fail(ErrorFromErrno(error.code().value()));
        }
    }
    lastError = 0;
    return 0;
}

ErrorCode CSerialEx::StopListener(std::uint32_t timeout) {
    if (listenerThread.joinable()) {
        stopRequested = true;
        SetEventMask(QueryEventMask());  // completes a pending event wait
        auto start = std::chrono::steady_clock::now();
        while (listenerActive.load() && timeout != kInfinite &&
               std::chrono::steady_clock::now() - start < std::chrono::milliseconds(timeout)) {
            SleepMs(1);
        }
        if (timeout == kInfinite || !listenerActive.load()) {
            listenerThread.join();
        } else {
            listenerThread.detach();  // the handle is given up, as on Windows
        }
        stopRequested = false;
    }
    lastError = 0;
    return 0;
}

ErrorCode CSerialEx::Close() {
    StopListener(kInfinite);
    delete listenerEvent;
    listenerEvent = nullptr;
    return CSerial::Close();
}

ErrorCode CSerialEx::Write(const void* data, std::uint32_t count, std::uint32_t* written,
                           CompletionRecord* record, std::uint32_t timeout) {
    if (lineLost.load()) {
        // Nothing begins on a line that is gone: each line would wait out its limit.
        if (written) *written = 0;
        return Fail(kErrorIoDevice);
    }
    const ErrorCode e = CSerial::Write(data, count, written, record, timeout);
    // Flow control held for good, or an adapter that takes no more: as a hang-up,
    // nothing more will come of this line.
    if (e == kErrorTimeout) lineLost = true;
    return e;
}

CSerialEx::LineErrorCounts CSerialEx::LineErrors() const {
    LineErrorCounts counts;
    counts.framing = framingErrors.load();
    counts.parity = parityErrors.load();
    counts.overrun = overrunErrors.load();
    return counts;
}

std::uint32_t CSerialEx::TakeLineErrors() {
    std::uint32_t errors = 0;
    ErrorCode e = PortClearErrors(portHandle, &errors);
    if (e != kErrorSuccess) {
        lastError = e;
        return 0;
    }
    if (errors & kLineErrorFraming) ++framingErrors;
    if (errors & kLineErrorParity) ++parityErrors;
    if (errors & (kLineErrorOverrun | kLineErrorOverflow)) ++overrunErrors;
    return errors;
}

ErrorCode CSerialEx::ListenerLoop() {
    int failedWaits = 0;
    for (;;) {
        listenerEvent->Reset();
        CompletionRecord record{listenerEvent};
        ErrorCode e = WaitForEvent(&record, kInfinite);
        if (stopRequested) return 0;
        if (e != kErrorSuccess) {
            // A driver fails a wait now and then: after a purge or a suspend, or after a
            // line error until its errors are cleared (which this does). Only a device
            // that is gone, or one that fails wait after wait, ends the line.
            TakeLineErrors();
            if (PortGone(portHandle) || ++failedWaits >= kMaxFailedWaits) return e;
            for (unsigned ms = 0; ms < kFailedWaitPauseMs && !stopRequested; ms += 10) SleepMs(10);
            continue;
        }
        failedWaits = 0;
        listenerEvent->Wait(kInfinite);
        if (stopRequested) return 0;
        std::uint32_t events = eventMask.load() & reportedEvents.exchange(0);
        std::uint32_t errors = TakeLineErrors();
        if (events != 0) HandlePortEvent(events, errors);
        if (stopRequested) return 0;
    }
}
