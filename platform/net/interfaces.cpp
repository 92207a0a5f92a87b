/*
 * Keeps the machine's adapter table and DHCP leases in the registry and turns them into Interface
 * and Lease values. writeInterfaceTable lays down the numbered entries with a first lease each,
 * and readInterfaces walks the same numbers back. The adapter name, worked out while an entry is
 * read, is what joins that entry to its lease key. Nothing is cached here, so a lease that
 * writeLease stores shows at the next read. Addresses are host-order numbers in memory and dotted
 * text in the registry.
 */
#include "platform/net/interfaces.h"

#include <cstdio>
#include <ctime>

#include "platform/win32/errors.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/registry_path.h"

namespace net {

namespace {

using win32::HKEY_LOCAL_MACHINE;
namespace reg = win32::reg;

std::string tableKey(uint32_t index) {
    return std::string(kAdapterTable) + "\\" + std::to_string(index);
}
std::string leaseKey(const std::string& name) {
    return std::string(kLeaseRoot) + "\\" + name;
}

// A path without a backslash comes back whole; "Net\0000" gives "0000".
std::string lastComponent(std::string_view path) {
    const auto cut = path.rfind('\\');
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// A number the edition may keep as a DWORD or as decimal text.
std::optional<uint32_t> readNumber(const std::string& key, std::string_view name) {
    // The DWORD is tried first. Text counts only when strtoul takes at least one digit and stops
    // at the end of the string, so "12x" gives nothing.
    if (auto d = reg::readDword(HKEY_LOCAL_MACHINE, key, name)) return *d;
    if (auto t = reg::readString(HKEY_LOCAL_MACHINE, key, name)) {
        char* end = nullptr;
        const unsigned long v = std::strtoul(t->c_str(), &end, 10);
        if (end != t->c_str() && !*end) return static_cast<uint32_t>(v);
    }
    return std::nullopt;
}

// A missing value and malformed text both give 0, which Lease::held reads as no lease.
uint32_t readAddress(const std::string& key, std::string_view name) {
    auto t = reg::readString(HKEY_LOCAL_MACHINE, key, name);
    return t ? parseDotted(*t).value_or(0) : 0;
}

// The result also names the lease key, so it has to come out the same when a lease is written and
// when it is read.
std::string wirelessName(const std::string& driverKey) {
    using win32::Edition;
    switch (win32::MachineEnv::current().settings().edition) {
        case Edition::Win2000:
        case Edition::WinXP:
            return reg::readString(HKEY_LOCAL_MACHINE, driverKey, "NetCfgInstanceId").value_or("");
        case Edition::NT4: {
            // "...\Services\QLKIV521\Parameters": the adapter's service.
            const auto cut = driverKey.rfind('\\');
            // Cuts the last part, then takes the last part of the rest:
            // "...\Services\QLKIV521\Parameters" becomes "...\Services\QLKIV521", then "QLKIV521".
            // A key without a backslash gives an empty name.
            return cut == std::string::npos ? "" : lastComponent(driverKey.substr(0, cut));
        }
        default:
            return classKeyInstance(driverKey);
    }
}

Lease readLease(const std::string& name) {
    Lease l;
    // An empty name would address the lease root itself, so it yields a lease that is not held and
    // has DHCP off.
    if (name.empty()) return l;
    const std::string key = leaseKey(name);
    l.dhcp = readNumber(key, "EnableDHCP").value_or(0) != 0;
    l.address = readAddress(key, "DhcpIPAddress");
    l.mask = readAddress(key, "DhcpSubnetMask");
    l.server = readAddress(key, "DhcpServer");
    l.gateway = readAddress(key, "DhcpDefaultGateway");
    l.obtained = readNumber(key, "LeaseObtainedTime").value_or(0);
    l.expires = readNumber(key, "LeaseTerminatesTime").value_or(0);
    return l;
}

std::optional<Interface> readEntry(uint32_t index) {
    const std::string key = tableKey(index);
    // "Kind" marks that an entry exists; the other values may be missing and then fall back to
    // empty or zero.
    auto kind = reg::readString(HKEY_LOCAL_MACHINE, key, "Kind");
    if (!kind) return std::nullopt;
    Interface i;
    i.index = index;
    i.wireless = *kind == "wireless";
    if (i.wireless) {
        i.driverKey = reg::readString(HKEY_LOCAL_MACHINE, key, "DriverKey").value_or("");
        i.adapterName = wirelessName(i.driverKey);
        i.description = reg::readString(HKEY_LOCAL_MACHINE, i.driverKey, "DriverDesc").value_or("");
    } else {
        i.adapterName = reg::readString(HKEY_LOCAL_MACHINE, key, "Name").value_or("");
        i.description = reg::readString(HKEY_LOCAL_MACHINE, key, "Description").value_or("");
    }
    i.address = readAddress(key, "Address");
    // The size test keeps the copy within the six-byte array; with any other length the MAC stays
    // zero.
    if (auto mac = reg::readBinary(HKEY_LOCAL_MACHINE, key, "MAC"); mac && mac->size() == 6)
        std::copy(mac->begin(), mac->end(), i.mac.begin());
    // Has to follow the branches above, since the lease key is named by the adapterName they set.
    i.lease = readLease(i.adapterName);
    return i;
}

}  // namespace

std::string classKeyInstance(std::string_view driverKey) {
    return lastComponent(driverKey);
}

uint32_t pickSubnet(std::string_view machineDir) {
    // FNV-1a: stable across runs and builds, unlike std::hash.
    uint32_t h = 2166136261u;
    for (unsigned char c : machineDir) h = (h ^ c) * 16777619u;
    // Never 127.0.0.x, where the host's own services listen.
    const uint32_t ab = 1 + h % (0xFFFF - 1);
    // The remainder above runs from 0 to 65533, so ab is 1 to 0xFFFE and fills the two middle
    // bytes: 0x1234 gives 127.18.52.0. The low byte stays 0, which lets host numbers be added with
    // a bitwise or.
    return (127u << 24) | (ab << 8);
}

uint32_t machineSubnet() {
    const auto& env = win32::MachineEnv::current();
    // A subnet of 0 in the settings counts as not set.
    if (env.settings().subnet) return env.settings().subnet;
    return pickSubnet(env.dir().string());
}

bool onSubnet(uint32_t address) {
    return (address & kSubnetMask) == machineSubnet();
}

bool isBroadcast(uint32_t address) {
    return address == 0xFFFFFFFF || address == subnetBroadcast();
}

std::vector<Interface> readInterfaces() {
    std::vector<Interface> out;
    for (uint32_t index = kFirstIndex;; ++index) {
        auto i = readEntry(index);
        // The first missing index ends the list: with entries 2, 3 and 5, only 2 and 3 are
        // returned.
        if (!i) break;
        out.push_back(std::move(*i));
    }
    return out;
}

std::optional<Interface> interfaceByIndex(uint32_t index) {
    // Indexes 0 and 1 are refused before the registry is read.
    if (index < kFirstIndex) return std::nullopt;
    return readEntry(index);
}

std::optional<uint32_t> sourceAddress() {
    // Index order decides between several held leases; with all of them released there is no
    // source address.
    for (const auto& i : readInterfaces())
        if (i.lease.held()) return i.lease.address;
    return std::nullopt;
}

bool isMachineAddress(uint32_t address) {
    // The gateway has no entry in the table, so it is tested apart from the interfaces.
    if (address == gatewayAddress()) return true;
    for (const auto& i : readInterfaces())
        if (i.address == address) return true;
    return false;
}

// Only computes the lease; writeLease stores it. The address comes from the table entry, not from
// the old lease, so a renewal after a release gives the same address back.
Lease grantLease(const Interface& i, uint32_t now) {
    Lease l;
    l.dhcp = true;
    l.address = i.address;
    l.mask = kSubnetMask;
    l.server = gatewayAddress();
    l.gateway = gatewayAddress();
    l.obtained = now;
    l.expires = now + kLeaseSeconds;
    return l;
}

// r keeps the first error and each later write is skipped once it is set. Values written before
// the failure stay in the registry.
win32::LONG writeLease(const std::string& adapterName, const Lease& l) {
    if (adapterName.empty()) return win32::ERROR_INVALID_PARAMETER;
    const std::string key = leaseKey(adapterName);
    win32::LONG r = reg::writeDword(HKEY_LOCAL_MACHINE, key, "EnableDHCP", l.dhcp ? 1 : 0);
    auto text = [&](std::string_view name, uint32_t a) {
        if (!r) r = reg::writeString(HKEY_LOCAL_MACHINE, key, name, dotted(a));
    };
    text("DhcpIPAddress", l.address);
    text("DhcpSubnetMask", l.mask);
    text("DhcpServer", l.server);
    text("DhcpDefaultGateway", l.gateway);
    if (!r) r = reg::writeDword(HKEY_LOCAL_MACHINE, key, "LeaseObtainedTime", l.obtained);
    if (!r) r = reg::writeDword(HKEY_LOCAL_MACHINE, key, "LeaseTerminatesTime", l.expires);
    return r;
}

win32::LONG writeInterfaceTable(const std::vector<TableEntry>& entries, uint32_t now) {
    const uint32_t subnet = machineSubnet();
    uint32_t index = kFirstIndex, wireless = 0, wired = 0;
    for (const auto& e : entries) {
        const std::string key = tableKey(index);
        // Wireless and wired adapters count their hosts separately but share the index: wireless,
        // wired, wireless become indexes 2, 3, 4 with hosts .100, .50, .101.
        const uint32_t address =
            subnet | (e.wireless ? kFirstWirelessHost + wireless++ : kFirstWiredHost + wired++);
        win32::LONG r =
            reg::writeString(HKEY_LOCAL_MACHINE, key, "Kind", e.wireless ? "wireless" : "wired");
        if (!r && e.wireless)
            r = reg::writeString(HKEY_LOCAL_MACHINE, key, "DriverKey", e.driverKey);
        if (!r && !e.wireless) r = reg::writeString(HKEY_LOCAL_MACHINE, key, "Name", e.name);
        if (!r && !e.wireless)
            r = reg::writeString(HKEY_LOCAL_MACHINE, key, "Description", e.description);
        if (!r) r = reg::writeString(HKEY_LOCAL_MACHINE, key, "Address", dotted(address));
        if (!r) r = reg::writeBinary(HKEY_LOCAL_MACHINE, key, "MAC", e.mac);
        if (r) return r;
        // The entry is read back because a wireless adapter's name, needed for its lease key, is
        // derived from the driver key and the edition. An adapter whose name comes out empty makes
        // writeLease answer ERROR_INVALID_PARAMETER, which ends the loop.
        auto written = readEntry(index);
        if (!written) return win32::ERROR_BADKEY;
        if ((r = writeLease(written->adapterName, grantLease(*written, now)))) return r;
        ++index;
    }
    return 0;
}

std::string dotted(uint32_t a) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF,
                  a & 0xFF);
    return text;
}

std::string leaseTimeText(uint32_t seconds) {
    const std::time_t t = seconds;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

std::optional<uint32_t> parseDotted(std::string_view text) {
    uint32_t out = 0;
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
        uint32_t part = 0;
        size_t digits = 0;
        // Reading up to a fourth digit lets the test below refuse "0001", and it bounds part at
        // 9999, so it cannot overflow.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            part = part * 10 + uint32_t(text[i++] - '0');
            ++digits;
        }
        if (part > 255 || digits > 3) return std::nullopt;
        out = (out << 8) | part;
        if (++parts < 4) {
            if (i >= text.size() || text[i] != '.') return std::nullopt;
            ++i;
        }
    }
    if (i != text.size()) return std::nullopt;
    return out;
}

}  // namespace net
