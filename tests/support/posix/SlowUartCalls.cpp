/*
 * Routes the POSIX backend's output calls through the active SlowUart, falling back to the saved
 * real calls for descriptors it does not serve.
 */
#include <cerrno>
#include <unistd.h>

#include "serial/posix/PortOutput.h"
#include "support/SlowUart.h"

namespace {
PortOutputCalls real;

ssize_t Write(int fd, const void* bytes, size_t count) {
    std::size_t taken = SlowUart::Active()->Take(fd, bytes, count);
    // Nothing taken is reported as EAGAIN, as a non-blocking write to a full driver does, so this
    // never returns 0.
    if (taken != 0) return static_cast<ssize_t>(taken);
    errno = EAGAIN;
    return -1;
}

int Queued(int fd) {
    std::size_t bytes = 0;
    return SlowUart::Active()->Queued(fd, &bytes) ? static_cast<int>(bytes) : real.queued(fd);
}

int Discard(int fd) { return SlowUart::Active()->Discard(fd) ? 0 : real.discard(fd); }

int Close(int fd) {
    // Closing comes before the real close, so the sender stops writing to fd before the number can
    // be reused.
    SlowUart::Active()->Closing(fd);
    return real.close(fd);
}
}  // namespace

void InstallSlowUartCalls() {
    real = portOutputCalls;
    portOutputCalls = PortOutputCalls{Write, Queued, Discard, Close};
}

void RemoveSlowUartCalls() { portOutputCalls = real; }

void SendToDevice(std::intptr_t device, unsigned char byte) {
    (void)!::write(static_cast<int>(device), &byte, 1);
}
