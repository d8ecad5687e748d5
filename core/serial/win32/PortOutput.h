#pragma once
// What the Windows backend does with an open port's output: hand bytes to the driver,
// ask what it holds still unsent, drop that, close the device. One table, so that a
// test can stand a slow UART in for the driver: a port on a pseudo-terminal (wine)
// takes a whole line at once and holds nothing back, which no real UART does.
#include <windows.h>

struct PortOutputCalls {
    BOOL (*write)(HANDLE port, const void* bytes, DWORD count, OVERLAPPED* overlapped);  // WriteFile
    BOOL (*queued)(HANDLE port, DWORD* bytes);  // output not yet sent (ClearCommError's cbOutQue)
    BOOL (*discard)(HANDLE port);               // PurgeComm of the output
    BOOL (*close)(HANDLE port);                 // CloseHandle
};

// The real calls, until a test puts its own in (and back).
extern PortOutputCalls portOutputCalls;
