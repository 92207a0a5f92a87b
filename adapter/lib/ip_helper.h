// The IP Helper binding: "iphlpapi.dll" of the system folder, loaded at run
// time with its four entry points, and the search for the wireless
// adapter's interfaces and their release and renewal. The applet's IP
// renewal and the status monitor link it.
//
// Records are IP Helper's 32-bit layouts: the adapter information record
// (640 bytes) and the interface index map entry (260 bytes). Their pointer
// fields hold the offset of the record they point to within the answer's
// buffer (0: none); every offset is checked against that buffer.
//
// Rules the callers may rely on:
// - LoadIpHelper answers 1 when the library and all four entry points are
//   there; nested calls share one library, and each UnloadIpHelper undoes
//   one. The library is loaded by its full path, never by a bare name.
// - A buffer that IP Helper keeps calling too small grows at most 8 times;
//   then the search gives up with its failure result.
// - One thread at a time: the applet's and the monitor's callers each keep
//   the binding on their own thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/win32/types.h"

namespace iphelper {

inline constexpr size_t kAdapterInfoSize = 640;
inline constexpr size_t kIndexMapSize = 260;
using AdapterInfo = std::array<uint8_t, kAdapterInfoSize>;
using IndexMapEntry = std::array<uint8_t, kIndexMapSize>;

// Byte offsets within the adapter information record.
namespace adapter_info {
inline constexpr size_t Next = 0, AdapterName = 8, Description = 268, Index = 412,
                        DhcpEnabled = 420;
inline constexpr size_t AdapterNameLength = 260, DescriptionLength = 132;
}  // namespace adapter_info

// FindWirelessInterfaces results.
inline constexpr int kFound = 0;
inline constexpr int kNotLoaded = 2;
inline constexpr int kNoneFound = 3;
inline constexpr int kAdaptersInfoFailed = 5;
// ReleaseRenewInterface results.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kRetry = 7;
inline constexpr int kNoIndex = 4;

// The entry points as the module exports them.
using GetAdaptersInfoProc = uint32_t (*)(uint8_t* buffer, uint32_t* size);
using GetInterfaceInfoProc = uint32_t (*)(uint8_t* buffer, uint32_t* size);
using IpReleaseAddressProc = uint32_t (*)(const uint8_t* indexMap);
using IpRenewAddressProc = uint32_t (*)(const uint8_t* indexMap);

// One of the system's own libraries, loaded from the system folder by its
// full path; null when it is not there.
win32::HMODULE LoadSystemLibrary(const char* name);

int LoadIpHelper();
void UnloadIpHelper();

// The adapters whose adapter name (byName) or description equals text,
// exactly and not empty; an empty or missing text selects every adapter.
// At most *count records go to out, in IP Helper's order; *count becomes
// the number copied.
int FindWirelessInterfaces(const char* text, bool byName, AdapterInfo* out, uint32_t* count);
int ReleaseRenewInterface(const AdapterInfo& record, bool renew);
// 1 when GetInterfaceInfo lists an entry with the record's index.
int FindInterfaceIndex(const AdapterInfo& record, IndexMapEntry* entry);

// The record's fields.
uint32_t adapterIndex(const AdapterInfo& record);
bool dhcpEnabled(const AdapterInfo& record);
std::string_view adapterName(const AdapterInfo& record);
std::string_view adapterDescription(const AdapterInfo& record);

namespace testing {

struct Entries {
    GetAdaptersInfoProc getAdaptersInfo;
    GetInterfaceInfoProc getInterfaceInfo;
    IpReleaseAddressProc ipReleaseAddress;
    IpRenewAddressProc ipRenewAddress;
};
// While set, LoadIpHelper binds these instead of loading the library.
void useEntries(const Entries* entries);

}  // namespace testing
}  // namespace iphelper
