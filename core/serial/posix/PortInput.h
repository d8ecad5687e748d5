#pragma once
// What the Linux backend asks of an open port's input side: the event wait's poll, the
// reads, and the driver's line-error counters. One table, so that a test can make them
// fail as a driver now and then does.
#include <poll.h>
#include <sys/types.h>

struct PortInputCalls {
    int (*poll)(pollfd* fds, nfds_t count, int timeoutMs);  // as poll(2), in the event wait
    ssize_t (*read)(int fd, void* bytes, size_t count);     // as read(2)
    // The driver's framing, parity and overrun counts since it opened (TIOCGICOUNT):
    // 0, or -1 with errno.
    int (*lineErrors)(int fd, unsigned long counts[3]);
};

// The real calls, until a test puts its own in (and back).
extern PortInputCalls portInputCalls;
