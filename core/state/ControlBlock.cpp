/*
 * Implements the `busy` claim that lets only one request at a time pass between the dialogs and
 * the worker, the worker's wake-up bell, and the submit functions. A dialog first takes `busy`
 * (blocking, or one short try), then copies the values the request carries into ControlBlock, then
 * raises the flag, whose store rings the bell. On the worker side, TakeHandOvers clears the four
 * flags that carry data.
 */
#include "state/ControlBlock.h"

#include <cstring>

#include "platform/Event.h"
#include "platform/Threading.h"
#include "state/ParameterTable.h"
#include "state/SessionTexts.h"
#include "state/TextOps.h"

ControlBlockStore ControlBlock;
FileChooserRecord fileChooser;

namespace {
ManualResetEvent workerBell;
}

void RingWorker() { workerBell.Set(); }

bool WaitForWorkerBell(unsigned timeoutMs) {
    const bool rang = workerBell.Wait(timeoutMs);
    // Whoever rings after this finds the flags read afresh by the caller.
    workerBell.Reset();
    return rang;
}

bool AcquireBusy() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(ControlBlock.mutex);
            if (ControlBlock.quit.load()) return false;
            if (!ControlBlock.busy) {
                ControlBlock.busy = true;
                return true;
            }
        }
        // The worker may be waiting for a notice box; keep the interface alive.
        PumpEvents();
        SleepMs(10);
    }
}

bool TryAcquireBusy() {
    std::unique_lock<std::mutex> lock(ControlBlock.mutex, std::defer_lock);
    // Counts attempts, not time: up to eleven try_lock calls with a 1 ms sleep between them, and
    // the unique_lock unlocks itself on every return.
    for (int tries = 0; !lock.try_lock(); ++tries) {
        if (tries == 10) return false;
        SleepMs(1);
    }
    if (ControlBlock.busy || ControlBlock.quit.load()) return false;
    ControlBlock.busy = true;
    return true;
}

void ReleaseBusy() {
    std::lock_guard<std::mutex> lock(ControlBlock.mutex);
    ControlBlock.busy = false;
}

bool IsBusy() {
    std::lock_guard<std::mutex> lock(ControlBlock.mutex);
    return ControlBlock.busy;
}

namespace {
// Only a claim that succeeded is given back; with no session open the caller sees false either
// way.
bool KeepForSession(bool acquired) {
    if (acquired && !ControlBlock.loggedIn.load()) {
        ReleaseBusy();
        return false;
    }
    return acquired;
}
}  // namespace

bool AcquireBusyForSession() { return KeepForSession(AcquireBusy()); }

bool TryAcquireBusyForSession() { return KeepForSession(TryAcquireBusy()); }

bool TakeHandOvers() {
    bool held = false;
    for (RequestFlag* flag : {&ControlBlock.writeRequest, &ControlBlock.passwordChangeRequest,
                                    &ControlBlock.saveFileRequest, &ControlBlock.openFileRequest}) {
        // The exchange comes before `||` so every flag is cleared even after an earlier one was
        // found set.
        held = flag->exchange(false) || held;
    }
    return held;
}

unsigned SubmitLogin(const char16_t* user, const char16_t* password, const char16_t* port,
                     std::int32_t baud) {
    // The name is checked first, so a refused name never takes `busy`; a login already raised, or
    // a claim that fails once `quit` is set, also returns 0 with nothing handed over.
    if (unsigned refused = CheckUserName(user)) return refused;
    if (ControlBlock.loginRequest.load()) return 0;
    // The session variant is not used here, as it refuses whenever loggedIn is not set; `busy`
    // stays held once the flag is raised.
    if (!AcquireBusy()) return 0;
    SetSessionText(SlotUserName, user);
    SetSessionText(SlotPassword, password);
    SetSessionText(SlotPortName, port);
    ControlBlock.baud = baud;
    ControlBlock.loginRequest.store(true);
    return 0;
}

unsigned SubmitPasswordChange(const char16_t* current, const char16_t* newPassword,
                              const char16_t* again) {
    if (unsigned refused = CheckNewPassword(newPassword)) return refused;
    if (ControlBlock.passwordChangeRequest.load()) return 0;
    if (!AcquireBusyForSession()) return 0;
    SetSessionText(SlotCurrentPassword, current);
    SetSessionText(SlotNewPassword, newPassword);
    SetSessionText(SlotNewPasswordAgain, again);
    ControlBlock.passwordChangeRequest.store(true);
    return 0;
}

namespace {
// Compares with the display form, so DutyCycle and SupplyVoltage are compared as their formatted
// texts.
bool Unchanged(int index, const char* text) {
    char current[kValueSize];
    GetParameterText(index, current);
    return std::strcmp(current, text) == 0;
}

void HandOver(int index, const char* text) {
    CopyText(ControlBlock.pendingWriteText, sizeof ControlBlock.pendingWriteText, text,
             sizeof ControlBlock.pendingWriteText - 1);
    ControlBlock.pendingWriteIndex = index;
    // The previous write's outcome is reset before the flag makes the new request visible to the
    // worker.
    ControlBlock.writeOutcome = WriteOutcome::Pending;
    ControlBlock.writeRequest.store(true);
}
}  // namespace

bool SubmitParameterWrite(int index, const char* text) {
    if (index < 0 || index >= kParameterCount) return false;
    if (Unchanged(index, text)) return false;
    // Both checks come before the claim, so a refused write never touches `busy`.
    if (!TryAcquireBusyForSession()) return false;
    HandOver(index, text);
    return true;
}

bool HandOverParameterWrite(int index, const char* text) {
    if (index < 0 || index >= kParameterCount || Unchanged(index, text)) {
        ReleaseBusy();
        return false;
    }
    HandOver(index, text);
    return true;
}

void FillFileChooser() {
    // Zeroing leaves the path an empty string; index 1 preselects the XML filter.
    std::memset(&fileChooser, 0, sizeof fileChooser);
    fileChooser.filterNames[0] = "ZL-Config XML";
    fileChooser.filterPatterns[0] = "*.xml";
    fileChooser.filterNames[1] = "All";
    fileChooser.filterPatterns[1] = "*.*";
    fileChooser.filterIndex = 1;
}
