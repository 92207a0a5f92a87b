/*
 * Runs one release, renew or show command for three programs that differ only in their file name
 * and switches. runRenewalProgram looks the first argument up in the list switchesOf gives for the
 * program and edition, then either prints every interface or passes each matching DHCP interface
 * to act, which calls IP Helper and prints a line. What counts as success is decided from the
 * number of interfaces tried and done.
 */
#include "machine/programs/renewal.h"

#include "platform/net/iphlpapi.h"
#include "platform/win32/ansi_case.h"
#include "platform/win32/folders.h"
#include "platform/win32/machine_programs.h"
#include "platform/win32/time.h"

namespace machine {

namespace {

using win32::Edition;

constexpr win32::DWORD kReleaseMs = 500;
constexpr win32::DWORD kRenewMs = 2000;

enum class Action { Release, Renew, All };

struct Switch {
    std::string_view text;
    Action action;
    // Whether one more argument may follow that names the adapter to act on; without it the switch
    // acts on every interface with DHCP.
    bool takesAdapter;
};

// The switches each program knows on each edition.
std::vector<Switch> switchesOf(RenewalProgram p, Edition e) {
    switch (p) {
        case RenewalProgram::Qlipcfg:
            return {{"/release", Action::Release, false}, {"/renew", Action::Renew, false}};
        case RenewalProgram::Qlipcfg2:
            return {{"/release_all", Action::Release, false}, {"/renew_all", Action::Renew, false}};
        case RenewalProgram::Ipconfig:
            if (win32::isNtFamily(e))
                return {{"/release", Action::Release, true},
                        {"/renew", Action::Renew, true},
                        {"/all", Action::All, false}};
            return {{"/release_all", Action::Release, false},
                    {"/renew_all", Action::Renew, false},
                    {"/all", Action::All, false}};
    }
    // Reached just for a value outside the enum; with no switches, every call then ends in the
    // usage text.
    return {};
}

void usage(RenewalProgram p, Edition e, std::ostream& out) {
    out << "usage: " << renewalFileName(p);
    for (const auto& s : switchesOf(p, e))
        out << " [" << s.text << (s.takesAdapter ? " [adapter]" : "") << "]";
    out << "\n";
}

void showAll(std::ostream& out) {
    for (const auto& i : net::readInterfaces()) {
        // Six pairs of hex digits, five dashes and the ending zero take 18 characters, so nothing
        // is cut off.
        char mac[24];
        std::snprintf(mac, sizeof mac, "%02X-%02X-%02X-%02X-%02X-%02X", i.mac[0], i.mac[1],
                      i.mac[2], i.mac[3], i.mac[4], i.mac[5]);
        const net::Lease& l = i.lease;
        out << "adapter " << i.index << ": " << i.description << "\n"
            << "  name " << i.adapterName << "\n"
            << "  physical address " << mac << "\n"
            << "  DHCP " << (l.dhcp ? "yes" : "no") << "\n"
            << "  address " << net::dotted(l.address) << " mask "
            << net::dotted(l.held() ? l.mask : 0) << "\n";
        if (l.held()) out << "  gateway " << net::dotted(l.gateway) << "\n";
        if (l.dhcp)
            out << "  DHCP server " << net::dotted(l.server) << "\n"
                << "  lease obtained " << net::leaseTimeText(l.obtained) << ", expires "
                << net::leaseTimeText(l.expires) << "\n";
    }
}

// Releases or renews one interface; true when it did.
bool act(const net::Interface& i, Action a, std::ostream& out) {
    std::vector<net::BYTE> map(net::kIndexMapSize, 0);
    // The map starts with the interface index, lowest byte first: index 258 is stored as 2, 1, 0,
    // 0. The other bytes stay zero.
    for (int b = 0; b < 4; ++b) map[size_t(b)] = static_cast<net::BYTE>(i.index >> (8 * b));
    net::DWORD r = 0;
    if (a == Action::Release) {
        // A release spends its time before the call, whether or not the call then succeeds; a
        // renewal waits afterwards, and only on success.
        win32::Sleep(kReleaseMs);
        r = net::IpReleaseAddress(map.data());
    } else {
        r = net::IpRenewAddress(map.data());
        // A renewal that got through spent its time on the DHCP exchange.
        if (r == 0) win32::Sleep(kRenewMs);
    }
    const char* verb = a == Action::Release ? "release" : "renew";
    if (r == 0) {
        // Read again because i was filled before the call and still holds the old lease. If the
        // interface is gone by now, address 0 is printed.
        const auto now = net::interfaceByIndex(i.index);
        out << verb << " adapter " << i.index << " (" << i.description << "): address "
            << net::dotted(now ? now->lease.address : 0) << "\n";
        return true;
    }
    out << verb << " adapter " << i.index << " (" << i.description << ") failed: error " << r
        << "\n";
    return false;
}

}  // namespace

std::string_view renewalFileName(RenewalProgram p) {
    switch (p) {
        case RenewalProgram::Ipconfig:
            return "ipconfig.exe";
        case RenewalProgram::Qlipcfg:
            return "qlipcfg.exe";
        case RenewalProgram::Qlipcfg2:
            return "qlipcfg2.exe";
    }
    return "";
}

int runRenewalProgram(RenewalProgram p, Edition e, const std::vector<std::string>& args,
                      std::ostream& out) {
    // Has to outlive chosen, which points into it.
    const auto switches = switchesOf(p, e);
    const Switch* chosen = nullptr;
    if (!args.empty() && !args[0].empty() && (args[0][0] == '/' || args[0][0] == '-')) {
        // Either lead character is accepted by putting a slash in its place: "-renew" is compared
        // as "/renew".
        const std::string text = "/" + args[0].substr(1);
        for (const auto& s : switches)
            if (win32::equalsIgnoreCaseAnsi(text, s.text)) chosen = &s;
    }
    // The count includes the switch itself, so "/renew" with an adapter passes where the switch
    // takes one, and a third word brings the usage. An adapter name with spaces must therefore
    // arrive as one argument. No arguments at all also end here, as chosen is still null.
    if (!chosen || args.size() > (chosen->takesAdapter ? 2u : 1u)) {
        usage(p, e, out);
        return 1;
    }
    if (chosen->action == Action::All) {
        showAll(out);
        return 0;
    }
    const std::string wanted = args.size() > 1 ? args[1] : "";
    int tried = 0, done = 0;
    for (const auto& i : net::readInterfaces()) {
        // The adapter may be given by its name or its description, in full and in any case. An
        // empty name matches every interface.
        if (!wanted.empty() && !win32::equalsIgnoreCaseAnsi(wanted, i.adapterName) &&
            !win32::equalsIgnoreCaseAnsi(wanted, i.description))
            continue;
        // Reported but not counted in tried, so a machine with nothing but fixed addresses also
        // gets the closing line below.
        if (!i.lease.dhcp) {
            out << "adapter " << i.index << " (" << i.description << ") has no DHCP\n";
            continue;
        }
        ++tried;
        if (act(i, chosen->action, out)) ++done;
    }
    if (tried == 0)
        out << (wanted.empty() ? "no adapter uses DHCP\n"
                               : "no such adapter with DHCP: " + wanted + "\n");
    // One success is enough: with two tried and one done the exit code is 0. With none tried, done
    // is 0 and the code is 1.
    return done > 0 ? 0 : 1;
}

}  // namespace machine
