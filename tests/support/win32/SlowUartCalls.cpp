/*
 * Routes the Win32 backend's overlapped output calls through the active SlowUart, with the
 * handle's value as its device key. The sender's bytes go out through a real overlapped WriteFile.
 */
#include <windows.h>

#include "serial/win32/PortOutput.h"
#include "support/SlowUart.h"

namespace {
PortOutputCalls real;

std::intptr_t Device(HANDLE port) { return reinterpret_cast<std::intptr_t>(port); }

// Completes at once with what the UART took, as a driver that finished the request.
BOOL Write(HANDLE port, const void* bytes, DWORD count, OVERLAPPED* overlapped) {
    std::size_t taken = SlowUart::Active()->Take(Device(port), bytes, count);
    // Internal 0 is a success status, and InternalHigh is the transfer count, so a later result
    // query reports what was taken, which may be 0.
    overlapped->Internal = 0;
    overlapped->InternalHigh = taken;
    SetEvent(overlapped->hEvent);
    return TRUE;
}

BOOL Queued(HANDLE port, DWORD* bytes) {
    std::size_t held = 0;
    if (!SlowUart::Active()->Queued(Device(port), &held)) return real.queued(port, bytes);
    *bytes = static_cast<DWORD>(held);
    return TRUE;
}

BOOL Discard(HANDLE port) { return SlowUart::Active()->Discard(Device(port)) ? TRUE : real.discard(port); }

BOOL Close(HANDLE port) {
    SlowUart::Active()->Closing(Device(port));
    return real.close(port);
}
}  // namespace

void InstallSlowUartCalls() {
    real = portOutputCalls;
    portOutputCalls = PortOutputCalls{Write, Queued, Discard, Close};
}

void RemoveSlowUartCalls() { portOutputCalls = real; }

void SendToDevice(std::intptr_t device, unsigned char byte) {
    HANDLE port = reinterpret_cast<HANDLE>(device);
    OVERLAPPED overlapped{};
    // Manual-reset and unsignalled, as an overlapped write's event needs to be.
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD sent = 0;
    // A pending write is waited out so the OVERLAPPED and its event outlive the I/O before the
    // handle is closed.
    if (!WriteFile(port, &byte, 1, nullptr, &overlapped) && GetLastError() == ERROR_IO_PENDING) {
        GetOverlappedResult(port, &overlapped, &sent, TRUE);
    }
    CloseHandle(overlapped.hEvent);
}
