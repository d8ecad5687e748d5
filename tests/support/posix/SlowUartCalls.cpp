#include <cerrno>
#include <unistd.h>

#include "serial/posix/PortOutput.h"
#include "support/SlowUart.h"

namespace {
PortOutputCalls real;

ssize_t Write(int fd, const void* bytes, size_t count) {
    std::size_t taken = SlowUart::Active()->Take(fd, bytes, count);
    if (taken != 0) return static_cast<ssize_t>(taken);
    errno = EAGAIN;
    return -1;
}

int Queued(int fd) {
    SlowUart* uart = SlowUart::Active();
    return uart->Serves(fd) ? static_cast<int>(uart->Queued()) : real.queued(fd);
}

int Discard(int fd) {
    SlowUart* uart = SlowUart::Active();
    if (!uart->Serves(fd)) return real.discard(fd);
    uart->Discard();
    return 0;
}

int Close(int fd) {
    SlowUart* uart = SlowUart::Active();
    if (uart->Serves(fd)) uart->Closing();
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
