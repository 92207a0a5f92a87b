// IP Helper: the machine's adapters with their addresses and leases, and
// the release and renewal of a DHCP lease. The module IPHLPAPI.DLL of the
// system folder (absent on Windows 95) exports the four calls under their
// names; the functions here are what it runs.
//
// Records are the 32-bit layouts, written little-endian into the caller's
// buffer; a pointer field holds the byte offset of the record it points to
// within that buffer (0: none):
//   IP_ADAPTER_INFO (640 bytes): Next, ComboIndex, AdapterName[260],
//     Description[132], AddressLength, Address[8], Index, Type,
//     DhcpEnabled, CurrentIpAddress, IpAddressList, GatewayList,
//     DhcpServer, HaveWins, PrimaryWinsServer, SecondaryWinsServer,
//     LeaseObtained, LeaseExpires (32-bit seconds since 1970);
//   IP_ADDR_STRING (40): Next, IpAddress[16], IpMask[16], Context;
//   IP_INTERFACE_INFO: NumAdapters, then IP_ADAPTER_INDEX_MAP (260):
//     Index, Name (128 UTF-16 units, "\DEVICE\TCPIP_" and the adapter name).
//
// Rules the callers may rely on:
// - GetAdaptersInfo and GetInterfaceInfo: a null size is 87; no adapter,
//   232; a buffer too small, 111 (GetAdaptersInfo) or 122
//   (GetInterfaceInfo) with *size the bytes needed. Neither waits.
// - IpReleaseAddress: the lease's address becomes 0.0.0.0. IpRenewAddress:
//   the lease comes back with new times, when the adapter is started and its
//   medium connected; not connected, it waits 2 s and answers 121. Either:
//   2 while the adapter is not started, 50 without DHCP, 87 for an unknown
//   index. Both may wait (a passive task).
// - Every call is recorded (testing::ipHelperCalls) and written as a line of
//   the machine directory's "network.log".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/interfaces.h"
#include "platform/win32/types.h"

namespace net {

using win32::BYTE;
using win32::DWORD;
using win32::ULONG;

inline constexpr size_t kAdapterInfoSize = 640;
inline constexpr size_t kAddrStringSize = 40;
inline constexpr size_t kIndexMapSize = 260;
inline constexpr size_t kInterfaceInfoHeader = 4;
inline constexpr size_t kAdapterNameLength = 260;
inline constexpr size_t kDescriptionLength = 132;
inline constexpr size_t kIndexMapNameUnits = 128;
inline constexpr DWORD MIB_IF_TYPE_ETHERNET = 6;

// Byte offsets within IP_ADAPTER_INFO.
namespace adapter_info {
inline constexpr size_t Next = 0, ComboIndex = 4, AdapterName = 8, Description = 268,
                        AddressLength = 400, Address = 404, Index = 412, Type = 416,
                        DhcpEnabled = 420, CurrentIpAddress = 424, IpAddressList = 428,
                        GatewayList = 468, DhcpServer = 508, HaveWins = 548,
                        PrimaryWinsServer = 552, SecondaryWinsServer = 592, LeaseObtained = 632,
                        LeaseExpires = 636;
static_assert(LeaseExpires + 4 == kAdapterInfoSize);
}  // namespace adapter_info
namespace addr_string {
inline constexpr size_t Next = 0, IpAddress = 4, IpMask = 20, Context = 36;
static_assert(Context + 4 == kAddrStringSize);
}  // namespace addr_string
static_assert(4 + 2 * kIndexMapNameUnits == kIndexMapSize);

// The module's entry points, as GetProcAddress gives them.
using GetAdaptersInfoProc = DWORD (*)(BYTE* buffer, ULONG* size);
using GetInterfaceInfoProc = DWORD (*)(BYTE* buffer, ULONG* size);
using IpReleaseAddressProc = DWORD (*)(const BYTE* indexMap);
using IpRenewAddressProc = DWORD (*)(const BYTE* indexMap);

DWORD GetAdaptersInfo(BYTE* buffer, ULONG* size);
DWORD GetInterfaceInfo(BYTE* buffer, ULONG* size);
DWORD IpReleaseAddress(const BYTE* indexMap);
DWORD IpRenewAddress(const BYTE* indexMap);

// "\DEVICE\TCPIP_" + the adapter name: what the index map carries.
std::string tcpipDeviceName(std::string_view adapterName);

// What the machine's host says of an adapter, as NDIS has it.
struct LinkState {
    bool started = false;
    bool connected = false;
};
// Asked at each release and renewal. Without one set: a wired interface is
// started and connected; a wireless one is asked of the host with NDIS's
// media-connect query through its device (2000 and XP), and counts as not
// started where that cannot be asked.
using LinkProbe = std::function<LinkState(const Interface&)>;
void setLinkProbe(LinkProbe probe);

namespace testing {

struct IpHelperCall {
    std::string call;  // "GetAdaptersInfo" ...
    DWORD index = 0;   // release and renewal
    DWORD result = 0;
};
std::vector<IpHelperCall> ipHelperCalls();
void clearIpHelperCalls();
// The next results of a call, in order, each returned without doing the
// call's work. False for another name.
bool scriptIpHelper(std::string_view call, std::vector<DWORD> results);

}  // namespace testing
}  // namespace net
