/*
 * Prints a machine as aligned label and value lines, going from its settings and adapters through
 * startup links and program files to the network and the radio scenario. showMachine drives the
 * order and reads the process's current machine, which the caller must have selected. The helpers
 * share no state except the output stream, and nearly all of them turn an absent value into a
 * visible "(none)". Only the scenario, printed last, can make the result false.
 */
#include "machine/show_machine.h"

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <optional>
#include <set>
#include <string>

#include "machine/edition_layout.h"
#include "machine/installed_adapters.h"
#include "machine/startup_links.h"
#include "platform/net/interfaces.h"
#include "platform/net/loopback_network.h"
#include "platform/ui/codepage.h"
#include "platform/win32/folders.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/machine_programs.h"
#include "platform/win32/paths.h"
#include "platform/win32/security.h"
#include "platform/win32/services.h"
#include "sim/air/scenario.h"

namespace machine {

namespace {

// The longest fixed label, "  VendorDescription", has 19 characters, so this width still leaves
// one space before the value.
constexpr int kLabelWidth = 20;
// Written by the build into the bin folder: the test modules, one a line.
constexpr std::string_view kTestModuleList = ".test-modules";
constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE\\";

void line(std::ostream& out, std::string_view label, std::string_view value) {
    // setw acts on the label alone and is a minimum: a short label is padded on the right, a
    // longer one is not cut.
    out << std::left << std::setw(kLabelWidth) << label << value << '\n';
}

std::string number(const std::optional<uint32_t>& v) {
    return v ? std::to_string(*v) : std::string("(none)");
}

std::string orNone(const std::string& s) {
    return s.empty() ? std::string("(none)") : s;
}

// Empty instance key, service key and NetCfgInstanceId values drop their lines, while a missing
// number or description is shown as "(none)". The keys are stored relative to the root, so kRoot
// is put in front for display.
void showAdapter(std::ostream& out, int n, const InstalledAdapter& a) {
    out << '\n';
    line(out, "adapter " + std::to_string(n), orNone(ui::ansiToUtf8(a.name)));
    if (!a.instanceKey.empty()) line(out, "  instance key", std::string(kRoot) + a.instanceKey);
    if (!a.serviceKey.empty()) line(out, "  service key", std::string(kRoot) + a.serviceKey);
    line(out, "  driver key", std::string(kRoot) + a.driverKey);
    line(out, "  VendorDescription", orNone(ui::ansiToUtf8(a.vendorDescription)));
    if (!a.netCfgInstanceId.empty()) line(out, "  NetCfgInstanceId", a.netCfgInstanceId);
    line(out, "  DriverVariant", number(a.driverVariant));
    line(out, "  DriverMajor", number(a.driverMajor));
    line(out, "  DriverMinor", number(a.driverMinor));
    line(out, "  Configured", number(a.configured));
    line(out, "  LoadVxD", number(a.loadVxD));
}

// The server and expiry are printed only for a lease that is held; the two earlier returns cover
// DHCP being off and a lease given up.
std::string leaseText(const net::Lease& l) {
    if (!l.dhcp) return "DHCP off";
    if (!l.held()) return "DHCP, released";
    return "DHCP, leased from " + net::dotted(l.server) + " until " + net::leaseTimeText(l.expires);
}

void showNetwork(std::ostream& out) {
    out << '\n';
    const uint32_t subnet = net::machineSubnet();
    // The OR joins the gateway's host number to the network bits of the /24.
    line(out, "network",
         net::dotted(subnet) + "/24, gateway " + net::dotted(subnet | net::kGatewayHost));
    for (const auto& i : net::readInterfaces()) {
        line(out, "  interface " + std::to_string(i.index),
             std::string(i.wireless ? "wireless " : "wired ") + orNone(i.description));
        line(out, "    name", orNone(i.adapterName));
        // The first address is the lease's present one, the second the one the interface has when
        // leased, so the two can differ after a release.
        line(out, "    address",
             net::dotted(i.lease.address) + " (" + net::dotted(i.address) + " when leased)");
        line(out, "    lease", leaseText(i.lease));
    }
    const auto endpoints = net::readEndpointTable();
    line(out, "  bound endpoints", std::to_string(endpoints.size()));
    for (const auto& e : endpoints)
        line(
            out, "    " + net::dotted(e.endpoint.address) + ":" + std::to_string(e.endpoint.port),
            "process " + std::to_string(e.process) + (e.owner.empty() ? "" : " (" + e.owner + ")"));
    const auto services = win32::services::machineServices();
    line(out, "services", services.empty() ? "(none)" : std::to_string(services.size()));
    for (const auto& name : services)
        line(out, "  " + name, win32::services::stateName(win32::services::stateOf(name)));
}

// The scenario as the host would read it: its size, its faults and its modems.
bool showScenario(std::ostream& out, const std::filesystem::path& dir) {
    out << '\n';
    std::error_code ec;
    const auto path = dir / sim::air::kScenarioFile;
    sim::air::ParseResult parsed;
    // symlink_status does not follow links, so a link whose target is gone still counts as present
    // and goes to loadScenario. Only a path with nothing at it gets the default scenario.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        parsed = sim::air::loadScenario(dir);
    } else {
        parsed.scenario = sim::air::defaultScenario();
    }
    if (!parsed.scenario) {
        line(out, "radio scenario", "cannot be read: " + parsed.error);
        return false;
    }
    const sim::air::Scenario& sc = *parsed.scenario;
    line(out, "radio scenario",
         std::to_string(sc.accessPoints.size()) + " access points, " +
             std::to_string(sc.stations.size()) + " stations, " +
             std::to_string(sc.timeline.size()) + " timeline events");
    // Either one "(none)" line or one line for each plan, with the label repeated.
    if (sc.faults.empty()) line(out, "faults", "(none)");
    for (const auto& plan : sc.faults) line(out, "faults", sim::air::describeFaultPlan(plan));
    for (const auto& m : sc.modems) {
        // The host number is shown as the last part of an address: host 20 reads "at host .20,
        // port 192".
        std::string what =
            m.name + " (" + m.model + ") at host ." + std::to_string(m.host) + ", port 192";
        if (m.misbehave != sim::air::ModemMisbehaviour::None)
            what += ", misbehaving: " + std::string(sim::air::misbehaviourName(m.misbehave));
        line(out, "modem", what);
    }
    return true;
}

}  // namespace

namespace {

// What the bin folder holds beside the system's programs and modules: the
// host's own libraries and the modules only the tests load.
std::set<std::string> hostFilesOfTheBuild() {
    // The set starts with the list file's own name, so that it is not reported as a program
    // either.
    std::set<std::string> names{std::string(kTestModuleList)};
    std::error_code ec;
    // If the folder cannot be opened, ec takes the error and the loop runs zero times instead of
    // throwing.
    for (const auto& e : std::filesystem::directory_iterator(win32::binDir(), ec)) {
        const std::string name = e.path().filename().string();
        // rfind from position 0 tests for a prefix: "libx.so" matches, "mylib.so" does not, nor
        // does "libx.so.1", whose extension is ".1".
        if (name.rfind("lib", 0) == 0 && e.path().extension() == ".so") names.insert(name);
    }
    std::ifstream list(win32::binDir() / kTestModuleList);
    // Without a list file the first getline fails and no names are added; blank lines are skipped.
    for (std::string name; std::getline(list, name);)
        if (!name.empty()) names.insert(name);
    return names;
}

// Each of the machine's programs of the edition where it is, or that it was left out.
std::string machineProgramsText(const win32::MachineSettings& settings) {
    std::string text;
    for (const std::string_view name : win32::machinePrograms()) {
        // Asked with the edition alone, this tells whether the edition has the program at all;
        // those it lacks are not mentioned.
        if (!win32::machineProgramPlaces(name, settings.edition)) continue;
        // Asked with the full settings, the places are those of this machine. Zero here, after a
        // nonzero answer for the edition, is what prints "left out".
        const unsigned places = win32::machineProgramPlaces(name, settings);
        std::string where;
        if (places & win32::kInWindowsFolder) where = win32::windowsFolder(settings.edition);
        // The places are bit flags, so a program may be in both folders; they are then joined as
        // "windows folder, system folder".
        if (places & win32::kInSystemFolder)
            where += (where.empty() ? "" : ", ") + win32::systemFolder(settings.edition);
        text += (text.empty() ? "" : "; ") + std::string(name) + " (" +
                (where.empty() ? std::string("left out") : where) + ")";
    }
    return orNone(text);
}

}  // namespace

bool showMachine(std::ostream& out) {
    const auto& machine = win32::MachineEnv::current();
    const win32::MachineSettings& settings = machine.settings();
    const EditionLayout& l = layoutOf(settings.edition);
    const auto adapters = readInstalledAdapters(settings.edition);

    line(out, "machine directory", machine.dir().string());
    line(out, "edition",
         std::string(win32::editionName(l.edition)) + " (" + std::string(l.title) + ")");
    line(out, "processors", std::to_string(settings.cpus));
    line(out, "user", settings.admin ? "administrator" : "user (no administrator)");
    line(out, "computer name", settings.computerName);
    line(out, "driver",
         std::string(l.driverModule) + " (variant " + std::to_string(l.driverVariant) + ")");
    line(out, "adapters", std::to_string(adapters.size()));
    line(out, "pending reboot", win32::rebootPending() ? "yes" : "no");
    int n = 0;
    // Adapters are numbered from 1 in the order they were read; the number is for display and is
    // no registry index.
    for (const auto& a : adapters) showAdapter(out, ++n, a);

    out << '\n';
    line(out, "startup folder", orNone(startupFolder().value_or("")));
    for (const auto& s : startupLinks())
        line(out, "  link",
             s.file + " -> " +
                 (s.link
                      ? s.link->target + (s.link->arguments.empty() ? "" : " " + s.link->arguments)
                      : std::string("(no shell link)")));
    std::vector<win32::FolderEntry> entries;
    win32::listFolder(win32::kProgramFolder, entries);
    const std::set<std::string> notTheSystems = hostFilesOfTheBuild();
    std::string own, built;
    for (const auto& e : entries) {
        // Both conditions are needed to hide a file: a writable file that shares a name with one
        // of the build's files is still listed. Of the rest, read-only entries go to built and
        // writable ones to own, separated by spaces.
        if (e.readOnly && notTheSystems.count(e.name)) continue;
        (e.readOnly ? built : own) += (e.readOnly ? built : own).empty() ? e.name : " " + e.name;
    }
    line(out, "program folder", win32::kProgramFolder);
    line(out, "  its own files", orNone(own));
    line(out, "  built programs", orNone(built));
    line(out, "machine's programs", machineProgramsText(settings));
    showNetwork(out);
    // The scenario comes last, so everything else has been printed even when it cannot be read and
    // the result is false.
    return showScenario(out, machine.dir());
}

}  // namespace machine
