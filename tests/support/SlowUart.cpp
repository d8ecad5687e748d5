/*
 * Stands in for a slow serial driver in tests. Once the backend's output calls are swapped in,
 * each write goes to Take, which copies what fits into a bounded FIFO, and a sender thread passes
 * one byte per byteMs on to the real device. One mutex guards all state. One condition variable
 * wakes writers waiting for room, the sender waiting for bytes, and WaitTaken. The constructor
 * claims the single global slot before it swaps the calls in and starts the thread, and the
 * destructor undoes these steps in reverse.
 */
#include "support/SlowUart.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/Event.h"

namespace {
std::atomic<SlowUart*> active{nullptr};
}

SlowUart::SlowUart(std::size_t fifoBytes, unsigned byteMs) : fifoBytes_(fifoBytes), byteMs_(byteMs) {
    SlowUart* none = nullptr;
    // The exchange fails while another instance lives, and two instances would both rely on the
    // one set of replaced calls.
    if (!active.compare_exchange_strong(none, this)) std::abort();  // one at a time
    InstallSlowUartCalls();
    // The thread starts last, so SendLoop only ever sees fully set fields and installed calls.
    sender_ = std::thread([this] { SendLoop(); });
}

SlowUart::~SlowUart() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Setting this under the lock means SendLoop cannot test its predicate and then miss the
        // notify.
        stopping_ = true;
    }
    changed_.notify_all();
    // Joining before the calls are put back means no byte goes out after the destructor returns.
    sender_.join();
    RemoveSlowUartCalls();
    // The slot is freed last, so a new SlowUart can only install once this one's calls are gone.
    active = nullptr;
}

SlowUart* SlowUart::Active() { return active.load(); }

void SlowUart::HoldAfter(std::size_t bytes, std::uint32_t holdMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    holdAfter_ = bytes;
    holdMs_ = holdMs;
}

void SlowUart::Stall() {
    std::lock_guard<std::mutex> lock(mutex_);
    stalled_ = true;
}

std::size_t SlowUart::Taken() {
    std::lock_guard<std::mutex> lock(mutex_);
    return taken_;
}

bool SlowUart::WaitTaken(std::size_t bytes, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return taken_ >= bytes; });
}

// Called with mutex_ held. holding_ is never cleared, so the hold window starts only once: the
// first time taken_ reaches holdAfter_. For example, with holdAfter_ 10 and holdMs_ 100, a Take at
// time t that finds 10 bytes taken holds until t+100 ms.
bool SlowUart::Held(std::chrono::steady_clock::time_point now) {
    if (taken_ < holdAfter_) return false;
    if (!holding_) {
        holding_ = true;
        holdEnds_ = now + std::chrono::milliseconds(holdMs_);
    }
    return holdMs_ == kInfinite || now < holdEnds_;
}

std::size_t SlowUart::Take(std::intptr_t device, const void* bytes, std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The first device written to is served. Closing clears this, so the next write claims a
    // device again.
    if (device_ == kNoDevice) device_ = device;
    // As a non-blocking driver with a full FIFO: a moment's wait, then nothing taken.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
    for (;;) {
        auto now = std::chrono::steady_clock::now();
        // Waits, woken by the sender freeing room or by the 5 ms limit, until it is not held and
        // the FIFO has a free byte.
        if (!Held(now) && fifo_.size() < fifoBytes_) break;
        if (now >= until) return 0;
        changed_.wait_until(lock, until);
    }
    // Caps the write at the hold point so it stops there exactly. For example, fifo 16 holding 4,
    // holdAfter_ 10, taken_ 7 gives min(12, 3) = 3.
    std::size_t room = std::min(fifoBytes_ - fifo_.size(), holdAfter_ > taken_ ? holdAfter_ - taken_ : SIZE_MAX);
    std::size_t n = std::min(count, room);
    const auto* data = static_cast<const unsigned char*>(bytes);
    fifo_.insert(fifo_.end(), data, data + n);
    taken_ += n;
    // Wakes the sender and any WaitTaken caller.
    changed_.notify_all();
    return n;
}

bool SlowUart::Queued(std::intptr_t device, std::size_t* bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device == kNoDevice || device != device_) return false;
    *bytes = fifo_.size();
    return true;
}

std::size_t SlowUart::Queued() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fifo_.size();
}

bool SlowUart::Discard(std::intptr_t device) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device == kNoDevice || device != device_) return false;
    fifo_.clear();
    changed_.notify_all();
    return true;
}

void SlowUart::Closing(std::intptr_t device) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device == kNoDevice || device != device_) return;
    fifo_.clear();
    // With no device, the sender skips sending, and Queued, Discard and Closing refuse until a
    // later write.
    device_ = kNoDevice;
    changed_.notify_all();
}

void SlowUart::SendLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || (!fifo_.empty() && !stalled_); });
        if (stopping_) return;
        // One byte's time on the wire, then the byte: sent under the lock, so a close
        // never comes between.
        changed_.wait_for(lock, std::chrono::milliseconds(byteMs_), [&] { return stopping_; });
        if (stopping_) return;
        // The lock was released during the byte's wait, so Discard, Closing or Stall may have
        // emptied or stopped things meanwhile.
        if (fifo_.empty() || stalled_ || device_ == kNoDevice) continue;
        SendToDevice(device_, fifo_.front());
        fifo_.pop_front();
        // Wakes writers waiting in Take for room.
        changed_.notify_all();
    }
}
