// Windows: COMn is the system's own name for a port. The serial device map of the
// registry (HARDWARE\DEVICEMAP\SERIALCOMM) lists the ports the system has, free or held,
// without opening any: opening one resets boards that reset on DTR and can make another
// program's open fail. Only where that map cannot be read does the scan probe. A port
// is named as the Device Manager names it, by its device of the Ports class ("USB
// Serial Port (COM7)"); one without such a device is "Serial port (COM7)", never the
// kernel's name ("\Device\Serial6") that the map pairs it with.
#include "platform/SerialPorts.h"

#include <bitset>
#include <string>
#include <windows.h>
#include <initguid.h>  // defines the class GUIDs of devguid.h here
#include <devguid.h>
#include <setupapi.h>

#include "platform/DeviceNames.h"

namespace {
using ComSet = std::bitset<1000>;  // by COM number, as ComNumber gives them

// The number of a "COMn" text held in a registry value; 0 for anything else.
unsigned ComNumberOf(const wchar_t* text) {
    char16_t name[8] = {};
    for (int i = 0; text[i]; ++i) {
        if (i == 7) return 0;  // longer than any COMn
        name[i] = static_cast<char16_t>(text[i]);
    }
    return ComNumber(name);
}

// The ports of the device map; false when it cannot be read.
bool MappedPorts(ComSet* ports) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        wchar_t data[16] = {};
        DWORD dataSize = sizeof data - sizeof data[0];  // room for a terminator
        DWORD type = 0;
        LONG e = RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize);
        if (e == ERROR_NO_MORE_ITEMS) break;
        if (e != ERROR_SUCCESS || type != REG_SZ) continue;  // a name or value too long is no COM port
        if (unsigned n = ComNumberOf(data)) ports->set(n);
    }
    RegCloseKey(key);
    return true;
}

std::string Utf8(const wchar_t* text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return std::string();
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

// A text property of a device; empty when it has none.
std::wstring DeviceText(HDEVINFO devices, SP_DEVINFO_DATA* device, DWORD property) {
    wchar_t text[256] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(devices, device, property, &type, reinterpret_cast<BYTE*>(text),
                                           sizeof text - sizeof text[0], nullptr) ||
        type != REG_SZ) {
        return std::wstring();
    }
    return text;
}

// The COM number that a device of the Ports class has (its "PortName"); 0 for none.
unsigned PortNumberOf(HDEVINFO devices, SP_DEVINFO_DATA* device) {
    HKEY key = SetupDiOpenDevRegKey(devices, device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) return 0;
    wchar_t port[16] = {};
    DWORD size = sizeof port - sizeof port[0];
    DWORD type = 0;
    LONG e = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(port), &size);
    RegCloseKey(key);
    return e == ERROR_SUCCESS && type == REG_SZ ? ComNumberOf(port) : 0;
}

// The Device Manager's name of the port's device ("USB Serial Port (COM7)"); empty
// when no present device of the Ports class has the port.
std::string FriendlyName(unsigned number) {
    HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) return std::string();
    std::wstring name;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; name.empty() && SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        if (PortNumberOf(devices, &device) != number) continue;
        name = DeviceText(devices, &device, SPDRP_FRIENDLYNAME);
        // A device without a friendly name shows its description, as the Device Manager does.
        if (name.empty()) name = DeviceText(devices, &device, SPDRP_DEVICEDESC);
    }
    SetupDiDestroyDeviceInfoList(devices);
    return Utf8(name.c_str());
}
}  // namespace

PortPresence ComPortPresence(unsigned number, const DeviceRoots&) {
    ComSet ports;
    if (!MappedPorts(&ports)) return PortPresence::Unknown;
    return number < ports.size() && ports.test(number) ? PortPresence::Present : PortPresence::Absent;
}

std::string DescribeComPort(unsigned number, const DeviceRoots&) {
    std::string name = FriendlyName(number);
    if (!name.empty()) return name;
    ComSet ports;
    if (MappedPorts(&ports) && number < ports.size() && ports.test(number)) {
        return "Serial port (COM" + std::to_string(number) + ")";
    }
    return std::string();
}

PortDiagnosis DiagnosePortFailure(const char16_t* name, ErrorCode openError) {
    PortDiagnosis d;
    const char16_t* rest = WithoutDevicePrefix(name);
    for (const char16_t* c = rest; *c; ++c) d.device += *c < 0x80 ? static_cast<char>(*c) : '?';
    if (rest[0] == 0) {
        d.problem = PortProblem::NoName;
    } else if (ComNumber(rest) == 0) {
        d.problem = PortProblem::NotAComName;
    } else if (openError == ERROR_FILE_NOT_FOUND || openError == ERROR_PATH_NOT_FOUND) {
        d.problem = PortProblem::NoSuchDevice;
    } else if (openError == ERROR_ACCESS_DENIED || openError == ERROR_SHARING_VIOLATION) {
        // A port is opened for exclusive use: denied means another program has it.
        d.problem = PortProblem::InUse;
    } else if (openError == ERROR_INVALID_FUNCTION || openError == ERROR_NOT_SUPPORTED) {
        d.problem = PortProblem::NotATerminal;
    } else {
        d.error = openError;
    }
    return d;
}
