/*
 * Builds the interface table in memory, radio adapters first and wired ones after them, and writes
 * it in a single call whose result is returned. Adapter numbers start at 1, and a count of zero
 * adds no rows.
 */
#include "machine/network_installation.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "machine/host/host.h"
#include "platform/net/interfaces.h"

namespace machine {

namespace {

// A locally administered address per wired adapter.
std::array<uint8_t, 6> wiredMac(int number) {
    return {0x02, 0x00, 0x4C, 0x4F, 0x00, static_cast<uint8_t>(number)};
}

// The name's form follows the edition: wired adapter 1 is "0011" outside the NT family, while on
// NT its number fills the last two digits of a braced identifier.
std::string wiredName(Edition edition, int number) {
    char text[48];
    if (win32::isNtFamily(edition))
        std::snprintf(text, sizeof text, "{8E3C5A10-0D1B-4F2A-9C6E-0000000000%02d}", number);
    else
        std::snprintf(text, sizeof text, "%04d", 10 + number);
    return text;
}

}  // namespace

win32::LONG writeNetworkInstallation(Edition edition, int adapters, int wired) {
    std::vector<net::TableEntry> table;
    for (int n = 1; n <= adapters; ++n)
        table.push_back({true, adapterKeys(edition, n).driverKey, "", "", deviceOptions(n).mac});
    for (int n = 1; n <= wired; ++n)
        table.push_back({false, "", wiredName(edition, n), "Fast Ethernet Adapter", wiredMac(n)});
    return net::writeInterfaceTable(table, static_cast<uint32_t>(std::time(nullptr)));
}

}  // namespace machine
