// Finds the adapters' registry keys: the walk over the Plug and Play
// identifiers of the supported adapters through the enumeration keys (or
// the NT 4 services), and the lookup of one adapter's driver key. Paths lie
// under HKEY_LOCAL_MACHINE.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

inline constexpr int BUS_NONE = -1;
inline constexpr int BUS_PC_CARD = 0;
inline constexpr int BUS_USB = 1;
inline constexpr int BUS_PCI = 2;

// The identifiers to walk, in order: ends at a null entry or at the end.
using DeviceIds = std::span<const char* const>;

// One walk. The enumeration keys stay open between the calls of a walk;
// EnumAdapterKeys closes them, a caller of FindFirstAdapterKey and
// FindNextAdapterKey closes them with close() (the destructor does too).
struct AdapterEnumState {
    enum Slot { SlotUsb, SlotPci, SlotPcCard, SlotCount };
    win32::HKEY keys[SlotCount] = {};
    win32::DWORD subkeyIndex[SlotCount] = {};
    int ntService = 0;  // NT 4: the last service number tried, 1 to 9
    size_t idIndex = 0;

    AdapterEnumState() = default;
    ~AdapterEnumState() { close(); }
    AdapterEnumState(const AdapterEnumState&) = delete;
    AdapterEnumState& operator=(const AdapterEnumState&) = delete;
    void close();
};

// 1 found, 0 none. Found: the adapter's driver key path (at most 127
// characters; an instance whose path would be longer is skipped), its name
// and its bus kind; none: bus kind BUS_NONE.
int FindFirstAdapterKey(AdapterEnumState& state, DeviceIds ids, std::string_view productCode,
                        std::string& driverKeyPath, std::string& name, int& busKind);
int FindNextAdapterKey(AdapterEnumState& state, DeviceIds ids, std::string_view productCode,
                       std::string& driverKeyPath, std::string& name, int& busKind);

// Non-zero to go on with the walk.
using AdapterKeyCallback =
    std::function<int(const std::string& driverKeyPath, const std::string& name, int busKind)>;
// Calls back for each adapter until the callback answers 0; the number of
// callbacks that answered non-zero.
int EnumAdapterKeys(const AdapterKeyCallback& callback, DeviceIds ids,
                    std::string_view productCode);

// The next instance subkey with a "Driver" value below enumKeyPath, the
// slot's open key and index carrying the walk; 1 or 0.
int NextAdapterInstance(std::string_view enumKeyPath, std::string_view classRoot,
                        win32::HKEY& slotKey, win32::DWORD& subkeyIndex, std::string& driverKeyPath,
                        std::string& name);
// The enumeration key of a PCI identifier: the first subkey of pciKeyPath
// (which may end in a backslash) whose name begins with the identifier, else
// the identifier itself.
void GetPciEnumKey(std::string_view pciKeyPath, std::string_view id, std::string& path);

int IsUsbId(std::string_view id);
int IsPciId(std::string_view id);

// Fills the library-wide driver key path (driverKeyPath()) for the
// identifier; 1 or 0 (the path then empty).
int FindDriverKey(std::string_view id);
// The adapter of the identifier is installed: its driver key has a
// "VendorDescription". The text is not looked at.
int IsAdapterInstalled(std::string_view text, std::string_view id);
// 1 when some identifier's adapter is installed, the driver key path then
// its; 0 with the path emptied.
int FindInstalledAdapter(DeviceIds ids);
