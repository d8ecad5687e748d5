#pragma once
// Failures of a port's input side as drivers give them now and then, injected through
// the backend's input calls (support/<system>/PortFaultCalls.cpp): the next calls of a
// kind fail with a given system error, and line errors show in the next report. One
// at a time; it serves every port while it lives.
#include <cstdint>
#include <mutex>

enum class PortCall {
    Wait,        // Linux: the event wait's poll; Windows: WaitCommEvent
    WaitResult,  // Windows: the wait's GetOverlappedResult
    Read,        // Linux: read
    State,       // Windows: ClearCommError (a device pulled out refuses it)
};

class PortFaults {
public:
    PortFaults();
    ~PortFaults();
    PortFaults(const PortFaults&) = delete;
    PortFaults& operator=(const PortFaults&) = delete;

    static constexpr int kAlways = 1 << 30;
    // The next `count` calls of `call` fail with `error` (errno on Linux, a Windows
    // system error code on Windows).
    void Fail(PortCall call, int count, int error);
    // The next line-error report adds these kinds (kLineError... bits).
    void RaiseLineErrors(std::uint32_t bits);
    // Failures injected and not yet given.
    int Pending();

    // The calls' side.
    static PortFaults* Active();
    // 0 when the call goes through, else the error it fails with.
    int Take(PortCall call);
    std::uint32_t TakeLineErrors();

private:
    static constexpr int kCalls = 4;
    std::mutex mutex_;
    int count_[kCalls] = {};
    int error_[kCalls] = {};
    std::uint32_t lineErrors_ = 0;
};

// Per system: the backend's input calls replaced by the active PortFaults' and put back.
void InstallPortFaultCalls();
void RemovePortFaultCalls();
