/*
 * Replaces the Win32 backend's input calls (event wait, overlapped result, error clearing) with
 * ones that inject PortFaults errors. A wait fault comes in two kinds: an immediate failure, or a
 * wait that pends and then fails in the result call. The error for the second kind is carried
 * between the two calls in resultError.
 */
#include <windows.h>

#include "serial/win32/PortInput.h"
#include "support/PortFaults.h"

namespace {
PortInputCalls real;
DWORD resultError = 0;  // the error the pending fake wait completes with (listener only)

BOOL WaitEvent(HANDLE port, DWORD* events, OVERLAPPED* overlapped) {
    if (int error = PortFaults::Active()->Take(PortCall::Wait)) {
        SetLastError(static_cast<DWORD>(error));
        return FALSE;
    }
    if (int error = PortFaults::Active()->Take(PortCall::WaitResult)) {
        // A wait that pends and then completes with an error: the result call says which.
        resultError = static_cast<DWORD>(error);
        // Signalling the caller's event makes its wait return at once, which leads it on to
        // WaitResult.
        SetEvent(overlapped->hEvent);
        SetLastError(ERROR_IO_PENDING);
        return FALSE;
    }
    return real.waitEvent(port, events, overlapped);
}

BOOL WaitResult(HANDLE port, OVERLAPPED* overlapped, DWORD* bytes, BOOL wait) {
    // The injected error is used once and cleared, so the next result call goes to the real one.
    if (resultError != 0) {
        SetLastError(resultError);
        resultError = 0;
        return FALSE;
    }
    return real.waitResult(port, overlapped, bytes, wait);
}

BOOL ClearErrors(HANDLE port, DWORD* errors, COMSTAT* status) {
    if (int error = PortFaults::Active()->Take(PortCall::State)) {
        SetLastError(static_cast<DWORD>(error));
        return FALSE;
    }
    if (!real.clearErrors(port, errors, status)) return FALSE;
    *errors |= PortFaults::Active()->TakeLineErrors();
    return TRUE;
}
}  // namespace

void InstallPortFaultCalls() {
    real = portInputCalls;
    portInputCalls = PortInputCalls{WaitEvent, WaitResult, ClearErrors};
}

void RemovePortFaultCalls() { portInputCalls = real; }
