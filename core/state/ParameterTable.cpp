/*
 * Holds the constant parameter names and directories and the value texts of all 42 parameters
 * behind one mutex. The worker stores texts with SetParameterText. Readers get either the raw copy
 * or the display form, in which DutyCycle is computed from Mode, TimeOn and CycleTime and
 * SupplyVoltage is converted from millivolts.
 */
#include "state/ParameterTable.h"

#include <cstdlib>
#include <mutex>

#include "state/TextOps.h"

// Rows 0 to 41 name the parameters and rows 42 to 45 the directories, which are found as 42 plus a
// directory code.
const char kParameterNames[46][kValueSize] = {
    "Mode", "TriggerSource", "Edge", "AutoStart", "Current", "Delay", "TimeOn",
    "CycleTime", "DutyCycle", "ReadyOut", "TriggerOut", "Current", "Temperature",
    "SupplyVoltage", "", "Echo", "Baud", "Error", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "Config", "Status", "System",
};

// Entries not listed are zero-initialised, which is DirRoot.
const std::int32_t kParameterDirectories[kParameterCount] = {
    DirConfig, DirConfig, DirConfig, DirConfig, DirConfig, DirConfig, DirConfig,
    DirConfig, DirConfig, DirConfig, DirConfig, DirStatus, DirStatus, DirStatus,
    DirStatus, DirSystem, DirSystem, DirStatus,
    // 18 ... 41: unnamed, in the root
};

namespace {
std::mutex valueMutex;
char valueTable[kParameterCount][kValueSize];

bool ValidIndex(int index) { return index >= 0 && index < kParameterCount; }

// Caller holds valueMutex.
int StoredInteger(int index) { return TextToInteger(valueTable[index]); }
}  // namespace

const char* ParameterDirectoryName(int index) {
    // An invalid index gets row 42, the root's name.
    if (!ValidIndex(index)) return kParameterNames[42];
    return kParameterNames[42 + kParameterDirectories[index]];
}

bool GetParameterText(int index, char* out) {
    out[0] = 0;
    if (!ValidIndex(index)) return false;
    std::lock_guard<std::mutex> lock(valueMutex);
    // The lock is held across all three integer reads, so the duty is computed from one consistent
    // set; Mode 0, TimeOn 250 and CycleTime 1000 give "25.00", and a CycleTime of 0 or less gives
    // "0.00".
    if (index == ParamDutyCycle) {
        float duty = 0.0f;
        if (StoredInteger(ParamMode) != 0) {
            duty = 100.0f;
        } else {
            float cycle = static_cast<float>(StoredInteger(ParamCycleTime));
            if (cycle > 0.0f) duty = static_cast<float>(StoredInteger(ParamTimeOn)) * 100.0f / cycle;
        }
        FormatText(out, kValueSize, "%.2f", static_cast<double>(duty));
    } else if (index == ParamSupplyVoltage) {
        // A stored "24000" becomes "24.0".
        float volts = static_cast<float>(StoredInteger(ParamSupplyVoltage)) / 1000.0f;
        FormatText(out, kValueSize, "%.1f", static_cast<double>(volts));
    } else {
        CopyText(out, kValueSize, valueTable[index], kValueSize - 1);
    }
    return true;
}

bool GetStoredParameterText(int index, char* out) {
    out[0] = 0;
    if (!ValidIndex(index)) return false;
    std::lock_guard<std::mutex> lock(valueMutex);
    CopyText(out, kValueSize, valueTable[index], kValueSize - 1);
    return true;
}

bool SetParameterText(int index, const char* text) {
    if (!ValidIndex(index)) return false;
    std::lock_guard<std::mutex> lock(valueMutex);
    CopyText(valueTable[index], kValueSize, text, kValueSize - 1);
    return true;
}
