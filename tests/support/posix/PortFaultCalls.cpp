/*
 * Replaces the POSIX backend's input calls (poll, read, line-error counts) with ones that first
 * ask the active PortFaults for an injected error, and otherwise pass through to the saved real
 * calls. Install saves the table before replacing it, and Remove puts it back.
 */
#include <cerrno>

#include "serial/Serial.h"
#include "serial/posix/PortInput.h"
#include "support/PortFaults.h"

namespace {
PortInputCalls real;
unsigned long raised[3] = {};  // line errors given so far, as a driver counts them

int Poll(pollfd* fds, nfds_t count, int timeoutMs) {
    // A nonzero result is an errno value, and the call fails with -1 as the real one would.
    if (int error = PortFaults::Active()->Take(PortCall::Wait)) {
        errno = error;
        return -1;
    }
    return real.poll(fds, count, timeoutMs);
}

ssize_t Read(int fd, void* bytes, size_t count) {
    if (int error = PortFaults::Active()->Take(PortCall::Read)) {
        errno = error;
        return -1;
    }
    return real.read(fd, bytes, count);
}

// A pseudo-terminal keeps no counts: these stand for a UART's.
int LineErrors(int, unsigned long counts[3]) {
    const std::uint32_t bits = PortFaults::Active()->TakeLineErrors();
    if (bits & kLineErrorFraming) ++raised[0];
    if (bits & kLineErrorParity) ++raised[1];
    // Overrun and overflow both count into the third slot.
    if (bits & (kLineErrorOverrun | kLineErrorOverflow)) ++raised[2];
    // The totals are never reset here, not even by a new install.
    for (int i = 0; i < 3; ++i) counts[i] = raised[i];
    return 0;
}
}  // namespace

// The table must be saved before it is replaced, or Remove and the pass-through calls would reach
// the fakes.
void InstallPortFaultCalls() {
    real = portInputCalls;
    portInputCalls = PortInputCalls{Poll, Read, LineErrors};
}

void RemovePortFaultCalls() { portInputCalls = real; }
