#pragma once
// What the Linux backend does with an open port's output: hand bytes to the driver,
// ask what it holds still unsent, drop that, close the device. One table, so that a
// test can stand a slow UART in for the driver: a pseudo-terminal takes a whole line
// at once and holds nothing back, which no real UART does.
#include <sys/types.h>

struct PortOutputCalls {
    ssize_t (*write)(int fd, const void* bytes, size_t count);  // as write(2)
    int (*queued)(int fd);   // bytes written but not yet sent (TIOCOUTQ), or -1
    int (*discard)(int fd);  // drops them, as tcflush(TCOFLUSH)
    int (*close)(int fd);    // as close(2)
};

// The real calls, until a test puts its own in (and back).
extern PortOutputCalls portOutputCalls;
