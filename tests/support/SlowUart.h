#pragma once
// A slow UART stood in for the driver of the port this process writes to: a write
// hands it at most what its small FIFO has room for, and it sends one byte every
// byteMs on to the device (the far end of a BareLine reads them). Like a driver whose
// close drops what it still holds, a close or an output purge drops its FIFO. A
// pseudo-terminal alone takes a whole line at once, so it cannot show a line cut in
// flight. One at a time; it serves the first device written to while it lives.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

class SlowUart {
public:
    SlowUart(std::size_t fifoBytes, unsigned byteMs);
    ~SlowUart();
    SlowUart(const SlowUart&) = delete;
    SlowUart& operator=(const SlowUart&) = delete;

    // Once `bytes` are taken in all it takes no more for holdMs (kInfinite: never), as
    // a UART held up by its line.
    void HoldAfter(std::size_t bytes, std::uint32_t holdMs);
    // Sends nothing more: what it holds stays in its FIFO.
    void Stall();
    // Bytes taken in all.
    std::size_t Taken();
    // Waits until `bytes` are taken in all; false when timeoutMs ran out.
    bool WaitTaken(std::size_t bytes, int timeoutMs);

    // The driver's side, for the backend's calls (support/<system>/SlowUartCalls.cpp).
    static SlowUart* Active();
    // Takes up to `count` bytes, waiting a few milliseconds for room; 0 when it has none.
    std::size_t Take(std::intptr_t device, const void* bytes, std::size_t count);
    // Each false for a device it does not serve (the real call is made instead).
    bool Queued(std::intptr_t device, std::size_t* bytes);
    bool Discard(std::intptr_t device);
    // Before the device is closed: drops the FIFO and sends nothing more to it.
    void Closing(std::intptr_t device);
    // What it holds still unsent.
    std::size_t Queued();

private:
    bool Held(std::chrono::steady_clock::time_point now);
    void SendLoop();

    static constexpr std::intptr_t kNoDevice = -1;
    const std::size_t fifoBytes_;
    const unsigned byteMs_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<unsigned char> fifo_;
    std::intptr_t device_ = kNoDevice;
    std::size_t taken_ = 0;
    std::size_t holdAfter_ = SIZE_MAX;
    std::uint32_t holdMs_ = 0;
    bool holding_ = false;
    std::chrono::steady_clock::time_point holdEnds_;
    bool stalled_ = false;
    bool stopping_ = false;
    std::thread sender_;
};

// Per system: the backend's output calls replaced by the active SlowUart's and put
// back, and one byte sent to the real device.
void InstallSlowUartCalls();
void RemoveSlowUartCalls();
void SendToDevice(std::intptr_t device, unsigned char byte);
