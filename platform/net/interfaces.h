// The machine's IP interfaces and their DHCP leases, as the registry keeps
// them, so that every process of the machine sees the same state.
//
// - The subnet is a /24 of 127.0.0.0/8 from the machine's settings: the
//   gateway (where the DHCP server and the gateway modem sit) is .1, wired
//   adapters count from .50, wireless ones from .100, and .255 is the
//   subnet's broadcast.
// - Each interface has a key of its own below kAdapterTable, named by its
//   index (2, 3, ... in list order): "Kind" ("wireless" or "wired"),
//   "DriverKey" (a wireless adapter's driver key), "Address" (its address
//   while it holds a lease), "MAC" (6 bytes); a wired one also "Name" and
//   "Description".
// - A lease lives below kLeaseRoot under the interface's adapter name:
//   EnableDHCP, DhcpIPAddress, DhcpSubnetMask, DhcpServer,
//   DhcpDefaultGateway (dotted text), LeaseObtainedTime and
//   LeaseTerminatesTime (seconds since 1970, DWORD). A released lease has
//   the address 0.0.0.0.
// - Names and descriptions are read again at each call: AdapterName is the
//   NetCfgInstanceId on 2000 and XP, the adapter's service on NT 4, the
//   class-key instance ("0000") on 95, 98 and ME; Description is DriverDesc.
// Nothing here waits; every call is a few registry transactions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace net {

inline constexpr std::string_view kAdapterTable =
    "System\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Adapters";
inline constexpr std::string_view kLeaseRoot =
    "System\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces";

inline constexpr uint32_t kSubnetMask = 0xFFFFFF00;
inline constexpr uint32_t kGatewayHost = 1;
inline constexpr uint32_t kFirstWiredHost = 50;
inline constexpr uint32_t kFirstWirelessHost = 100;
inline constexpr uint32_t kFirstIndex = 2;
inline constexpr uint32_t kLeaseSeconds = 8 * 24 * 3600;

// The machine's subnet (host order): its settings, else one picked from its
// directory.
uint32_t machineSubnet();
// 127.a.b.0 for a machine directory: the same directory gives the same one.
uint32_t pickSubnet(std::string_view machineDir);
inline uint32_t gatewayAddress() {
    return machineSubnet() | kGatewayHost;
}
inline uint32_t subnetBroadcast() {
    return machineSubnet() | 0xFF;
}
bool onSubnet(uint32_t address);
bool isBroadcast(uint32_t address);  // 255.255.255.255 or the subnet's .255

struct Lease {
    bool dhcp = false;
    uint32_t address = 0, mask = 0, server = 0, gateway = 0;
    uint32_t obtained = 0, expires = 0;
    bool held() const { return address != 0; }
};

struct Interface {
    uint32_t index = 0;
    bool wireless = false;
    std::string driverKey;  // wireless only
    std::string adapterName;
    std::string description;
    std::array<uint8_t, 6> mac{};
    uint32_t address = 0;  // the address its lease gives
    Lease lease;
};

// Every interface of the machine, wireless first, in index order.
std::vector<Interface> readInterfaces();
std::optional<Interface> interfaceByIndex(uint32_t index);
// The address a socket sends from: the first interface with a lease.
std::optional<uint32_t> sourceAddress();
// An address a socket may bind: one of the interfaces' or the gateway's.
bool isMachineAddress(uint32_t address);

// The lease the DHCP server hands the interface at now (seconds since 1970).
Lease grantLease(const Interface& i, uint32_t now);
win32::LONG writeLease(const std::string& adapterName, const Lease& lease);

// The table entries for an installation: what the machine writes at create.
struct TableEntry {
    bool wireless = false;
    std::string driverKey;
    std::string name, description;  // wired
    std::array<uint8_t, 6> mac{};
};
win32::LONG writeInterfaceTable(const std::vector<TableEntry>& entries, uint32_t now);

// The name 98 and ME give a wireless adapter (IP Helper's and NDIS's
// alike): its class-key instance, the driver key's last part.
std::string classKeyInstance(std::string_view driverKey);

std::string dotted(uint32_t address);
// "YYYY-MM-DD HH:MM:SS" (UTC) for a lease's time.
std::string leaseTimeText(uint32_t seconds);
std::optional<uint32_t> parseDotted(std::string_view text);

}  // namespace net
