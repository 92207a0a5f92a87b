// The walk over the supported adapters' registry keys.
#include <array>

#include "adapter/lib/access_state.h"
#include "adapter/lib/adapter_locator.h"
#include "adapter/lib/os_type.h"
#include "adapter/lib/registry_helpers.h"
#include "adapter/lib/registry_layout.h"
#include "adapter/lib/texts.h"
#include "platform/win32/registry.h"

using namespace win32;

namespace {

const char* idAt(DeviceIds ids, size_t index) {
    return index < ids.size() ? ids[index] : nullptr;
}

// Nulling the handle makes a second close a no-op and tells NextAdapterInstance that the slot must
// be opened again.
void closeKey(HKEY& key) {
    if (key) RegCloseKey(key);
    key = nullptr;
}

// NT 4 has no enumeration keys: the driver's services are numbered.
int nextNt4Adapter(AdapterEnumState& state, std::string_view productCode,
                   std::string& driverKeyPath, std::string& name, int& busKind) {
    constexpr uint32_t kBusTypePci = 5;
    while (state.ntService < kNt4LastService) {
        // The increment comes before the try, so state keeps the last number tried: after a hit on
        // service 3, the next call goes on at 4.
        const std::string path = nt4DriverKey(productCode, ++state.ntService);
        std::string description;
        if (!ReadRegValue(HKEY_LOCAL_MACHINE, path, kVendorDescriptionValue, description)) continue;
        uint32_t busType = 0;
        // A missing or unreadable bus type counts as PC Card, as does any value but 5.
        const bool pci = ReadRegDword(HKEY_LOCAL_MACHINE, path, kBusTypeValue, busType) &&
                         busType == kBusTypePci;
        driverKeyPath = path;
        name = description;
        busKind = pci ? BUS_PCI : BUS_PC_CARD;
        return 1;
    }
    return 0;
}

}  // namespace

void AdapterEnumState::close() {
    for (HKEY& key : keys) closeKey(key);
}

int IsUsbId(std::string_view id) {
    return hasTextAt(id, 0, kUsbVendorMark) && hasTextAt(id, kSecondMarkAt, kUsbProductMark);
}

int IsPciId(std::string_view id) {
    return hasTextAt(id, 0, kPciVendorMark) && hasTextAt(id, kSecondMarkAt, kPciDeviceMark);
}

void GetPciEnumKey(std::string_view pciKeyPath, std::string_view id, std::string& path) {
    // One trailing backslash goes, since the joins below add their own. With "Root\" and id "AB",
    // subkeys "AC" and "ABD" give "Root\ABD"; with no match, or no such root key, the result is
    // "Root\AB".
    if (!pciKeyPath.empty() && pciKeyPath.back() == '\\') pciKeyPath.remove_suffix(1);
    const std::string root(pciKeyPath);
    path = root + "\\" + std::string(id);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, root.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    for (DWORD i = 0;; ++i) {
        std::array<char, 256> subkey{};
        // RegEnumKeyEx takes the buffer size here and puts the name's length in its place, so it
        // must be set afresh for each subkey.
        DWORD size = subkey.size();
        if (RegEnumKeyEx(key, i, subkey.data(), &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        const std::string_view found(subkey.data(), size);
        if (hasTextAt(found, 0, id)) {
            path = root + "\\" + std::string(found);
            break;
        }
    }
    RegCloseKey(key);
}

int NextAdapterInstance(std::string_view enumKeyPath, std::string_view classRoot, HKEY& slotKey,
                        DWORD& subkeyIndex, std::string& driverKeyPath, std::string& name) {
    // An open slotKey means the walk of this key is under way, so enumKeyPath must then be the
    // path it was opened with; the index restarts only on opening.
    if (!slotKey) {
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, std::string(enumKeyPath).c_str(), 0, KEY_READ,
                         &slotKey) != ERROR_SUCCESS) {
            slotKey = nullptr;
            return 0;
        }
        subkeyIndex = 0;
    }
    // Every instance counts, its device present or not.
    for (;;) {
        std::array<char, 256> instance{};
        DWORD size = instance.size();
        // The index moves on before the instance is judged, so skipped ones are not met again and
        // the next call resumes after a hit.
        if (RegEnumKeyEx(slotKey, subkeyIndex++, instance.data(), &size, nullptr, nullptr, nullptr,
                         nullptr) != ERROR_SUCCESS)
            break;
        const std::string instancePath =
            std::string(enumKeyPath) + "\\" + std::string(instance.data(), size);
        std::string driver;
        if (!ReadRegValue(HKEY_LOCAL_MACHINE, instancePath, kDriverValue, driver)) continue;
        const auto path = driverKeyFor(classRoot, driver);
        if (!path) continue;
        driverKeyPath = *path;
        // The first name that can be read wins: two from the instance key, then one from the
        // driver key. Clearing when all three fail keeps an earlier adapter's name from staying in
        // the caller's string.
        if (!ReadRegValue(HKEY_LOCAL_MACHINE, instancePath, kFriendlyNameValue, name) &&
            !ReadRegValue(HKEY_LOCAL_MACHINE, instancePath, kDeviceDescValue, name) &&
            !ReadRegValue(HKEY_LOCAL_MACHINE, driverKeyPath, kDriverDescValue, name))
            name.clear();
        return 1;
    }
    closeKey(slotKey);
    return 0;
}

int FindFirstAdapterKey(AdapterEnumState& state, DeviceIds ids, std::string_view productCode,
                        std::string& driverKeyPath, std::string& name, int& busKind) {
    state.close();
    for (DWORD& index : state.subkeyIndex) index = 0;
    state.ntService = 0;
    state.idIndex = 0;
    return FindNextAdapterKey(state, ids, productCode, driverKeyPath, name, busKind);
}

int FindNextAdapterKey(AdapterEnumState& state, DeviceIds ids, std::string_view productCode,
                       std::string& driverKeyPath, std::string& name, int& busKind) {
    busKind = BUS_NONE;
    // Once the list is used up idIndex stays at its end, so further calls answer 0 here. On NT 4
    // the identifiers matter only in that the list must not be empty.
    if (!idAt(ids, state.idIndex)) return 0;
    const uint32_t os = libraryOsType();
    if (os == OS_NT4) return nextNt4Adapter(state, productCode, driverKeyPath, name, busKind);
    const auto layout = pnpLayout(os);
    if (!layout) return 0;
    // idIndex moves only when an identifier has no more instances. For USB identifiers A with two
    // instances and B with one, three calls return A's first, A's second and B's; the third finds
    // A used up, closes the slot and opens B's key in it.
    for (const char* id; (id = idAt(ids, state.idIndex)) != nullptr; ++state.idIndex) {
        std::string enumKey;
        AdapterEnumState::Slot slot;
        int kind;
        if (IsUsbId(id)) {
            enumKey = usbEnumKey(*layout, id);
            slot = AdapterEnumState::SlotUsb;
            kind = BUS_USB;
        } else if (IsPciId(id)) {
            GetPciEnumKey(pciRootKey(*layout), id, enumKey);
            slot = AdapterEnumState::SlotPci;
            kind = BUS_PCI;
        } else {
            enumKey = pcCardEnumKey(*layout, id);
            slot = AdapterEnumState::SlotPcCard;
            kind = BUS_PC_CARD;
        }
        if (NextAdapterInstance(enumKey, layout->classRoot, state.keys[slot],
                                state.subkeyIndex[slot], driverKeyPath, name)) {
            busKind = kind;
            return 1;
        }
    }
    return 0;
}

int EnumAdapterKeys(const AdapterKeyCallback& callback, DeviceIds ids,
                    std::string_view productCode) {
    AdapterEnumState state;
    std::string path;
    std::string name;
    int busKind = BUS_NONE;
    int count = 0;
    for (int found = FindFirstAdapterKey(state, ids, productCode, path, name, busKind); found;
         found = FindNextAdapterKey(state, ids, productCode, path, name, busKind)) {
        // The adapter that stops the walk is not counted: answers 1, 1, 0 give 2.
        if (!callback(path, name, busKind)) break;
        ++count;
    }
    state.close();
    return count;
}
