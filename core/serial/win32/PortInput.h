#pragma once
// What the Windows backend asks of an open port's input side: the event wait, its
// result, and the line errors. One table, so that a test can make them fail as a
// driver now and then does.
#include <windows.h>

struct PortInputCalls {
    BOOL (*waitEvent)(HANDLE port, DWORD* events, OVERLAPPED* overlapped);          // WaitCommEvent
    BOOL (*waitResult)(HANDLE port, OVERLAPPED* overlapped, DWORD* bytes, BOOL wait);  // its GetOverlappedResult
    BOOL (*clearErrors)(HANDLE port, DWORD* errors, COMSTAT* status);               // ClearCommError
};

// The real calls, until a test puts its own in (and back).
extern PortInputCalls portInputCalls;
