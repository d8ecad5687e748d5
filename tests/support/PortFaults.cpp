/*
 * Keeps the one live PortFaults in an atomic pointer, where the backend's replaced input calls
 * find it through Active, and guards its per-call failure counts, their errors and the gathered
 * line-error bits with one mutex. Tests load failures with Fail and RaiseLineErrors; the calls use
 * them up with Take and TakeLineErrors.
 */
#include "support/PortFaults.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<PortFaults*> active{nullptr};
}

PortFaults::PortFaults() {
    PortFaults* none = nullptr;
    if (!active.compare_exchange_strong(none, this)) std::abort();  // one at a time
    InstallPortFaultCalls();
}

PortFaults::~PortFaults() {
    RemovePortFaultCalls();
    active = nullptr;
}

PortFaults* PortFaults::Active() { return active.load(); }

void PortFaults::Fail(PortCall call, int count, int error) {
    std::lock_guard<std::mutex> lock(mutex_);
    count_[static_cast<int>(call)] = count;
    error_[static_cast<int>(call)] = error;
}

void PortFaults::RaiseLineErrors(std::uint32_t bits) {
    std::lock_guard<std::mutex> lock(mutex_);
    lineErrors_ |= bits;
}

int PortFaults::Pending() {
    std::lock_guard<std::mutex> lock(mutex_);
    int pending = 0;
    for (int count : count_) pending += count;
    return pending;
}

int PortFaults::Take(PortCall call) {
    std::lock_guard<std::mutex> lock(mutex_);
    int& count = count_[static_cast<int>(call)];
    if (count == 0) return 0;
    // A count of kAlways is never lowered, so that call fails on every use until Fail sets it
    // again.
    if (count != kAlways) --count;
    return error_[static_cast<int>(call)];
}

std::uint32_t PortFaults::TakeLineErrors() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::uint32_t bits = lineErrors_;
    lineErrors_ = 0;
    return bits;
}
