#pragma once
// CSerialEx: a CSerial with a listener thread that waits for port events and hands
// each one to HandlePortEvent. The thread lives from StartListener to StopListener
// and also ends by itself when the device went away: a hang-up, a device that refuses
// every call, or event waits that fail again and again. A wait that fails now and then
// (a driver after a purge or a suspend) is waited again; line errors are counted.
#include <atomic>
#include <thread>

#include "serial/Serial.h"

class CSerialEx : public CSerial {
public:
    ~CSerialEx() override;

    // Opens overlapped, creates the listener event and optionally starts the listener.
    ErrorCode Open(const char16_t* name, std::uint32_t inQueue, std::uint32_t outQueue,
                   bool startListener) override;
    ErrorCode Close() override;
    virtual ErrorCode StartListener();
    virtual ErrorCode StopListener(std::uint32_t timeout);
    virtual void HandlePortEvent(std::uint32_t events, std::uint32_t errors) = 0;
    virtual ErrorCode OpenWithListener(const char16_t* name, std::uint32_t inQueue,
                                       std::uint32_t outQueue);

    // A write the device did not take within its time limit leaves the line lost; on a
    // lost line no write begins (kErrorIoDevice).
    ErrorCode Write(const void* data, std::uint32_t count, std::uint32_t* written,
                    CompletionRecord* record, std::uint32_t timeout) override;

    bool ListenerRunning() const { return listenerActive.load(); }
    // The device went away (a hang-up, an adapter pulled: the listener ended by
    // itself) or stopped taking what is written. Nothing more will come of it; cleared
    // when the next listener starts.
    bool LineLost() const { return lineLost.load(); }

    // Line errors the listener has seen since this port object was made (framing,
    // parity, overrun including a full input queue); each event wait reports a kind once.
    struct LineErrorCounts {
        std::uint64_t framing = 0;
        std::uint64_t parity = 0;
        std::uint64_t overrun = 0;
    };
    LineErrorCounts LineErrors() const;

protected:
    // Failed event waits in a row that still leave the line open, and the pause after each.
    static constexpr int kMaxFailedWaits = 10;
    static constexpr unsigned kFailedWaitPauseMs = 50;

    ErrorCode ListenerLoop();
    // Clears the port's line errors and counts them; their bits.
    std::uint32_t TakeLineErrors();
    // Stops and collects the listener before anything else is torn down.
    void ShutDown();

    std::atomic<bool> stopRequested{false};
    std::thread listenerThread;
    ManualResetEvent* listenerEvent = nullptr;
    std::atomic<bool> listenerActive{false};
    std::atomic<bool> lineLost{false};
    std::atomic<std::uint64_t> framingErrors{0};
    std::atomic<std::uint64_t> parityErrors{0};
    std::atomic<std::uint64_t> overrunErrors{0};
};
