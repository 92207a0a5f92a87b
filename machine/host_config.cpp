/*
 * Gathers the current machine's settings, scenario file and registry into the configuration a host
 * boots from, and parses the driver option that can alter it. An unreadable scenario is the one
 * failure currentHostConfig reports; a missing file gives the default scenario, and a registry
 * without adapters gives an empty list.
 */
#include "machine/edition_layout.h"
#include "machine/host_commands.h"
#include "machine/installed_adapters.h"
#include "platform/win32/folders.h"
#include "platform/win32/machine_env.h"
#include "sim/air/scenario.h"

namespace machine {

namespace {

// NT 4 numbers its adapters by their services, "...\QLKIV52<n>".
int adapterNumber(const InstalledAdapter& a, int index) {
    if (a.serviceKey.empty()) return index + 1;
    const auto digits = a.serviceKey.find_last_not_of("0123456789");
    const std::string tail = a.serviceKey.substr(digits + 1);
    return tail.empty() || tail.size() > 2 ? index + 1 : std::stoi(tail);
}

}  // namespace

// Stops at the first problem and returns its message. args[0] is the command's own name, used in
// the message, so options start at index 1. choices should arrive without a module, because one
// already set is reported as a repeated option.
std::optional<std::string> parseHostChoices(const ToolArgs& args, HostChoices& choices) {
    for (size_t i = 1; i < args.size(); ++i) {
        std::string value;
        if (args[i] == "--driver") {
            if (i + 1 >= args.size()) return std::string("--driver needs a module file name");
            // The file name is an argument of its own here, so the index moves past it; otherwise
            // the next pass would refuse it as an unknown option.
            value = args[++i];
        } else if (args[i].rfind("--driver=", 0) == 0) {
            // 9 is the length of "--driver=", so "--driver=a.sys" leaves "a.sys" and a bare
            // "--driver=" leaves an empty value, refused below.
            value = args[i].substr(9);
        } else {
            return args[0] + " does not take \"" + args[i] + "\"";
        }
        if (choices.driverModule) return std::string("--driver is given twice");
        // Both slashes are refused, so the value stays a plain name and cannot lead out of the
        // module folder.
        if (value.empty() || value.find_first_of("/\\") != std::string::npos)
            return "--driver takes a module file name of the bin folder, not \"" + value + "\"";
        choices.driverModule = value;
    }
    return std::nullopt;
}

std::optional<DriverChoice> editionDriver(Edition edition) {
    if (edition == Edition::Win95 || edition == Edition::NT4) return std::nullopt;
    const EditionLayout& l = layoutOf(edition);
    return DriverChoice{std::string(l.driverModule), nullptr, std::string(l.driverService)};
}

std::optional<HostConfig> currentHostConfig(const HostChoices& choices, std::string& error) {
    const auto& machine = win32::MachineEnv::current();
    const Edition edition = machine.settings().edition;
    HostConfig c;
    c.edition = edition;
    c.editionTitle = std::string(layoutOf(edition).title);
    c.cpus = machine.settings().cpus;
    c.cDrive = machine.path("c");
    c.moduleFolder = win32::binDir();
    std::error_code ec;
    // A link that leads nowhere is a scenario that cannot be read, not none.
    if (std::filesystem::exists(
            std::filesystem::symlink_status(machine.path(sim::air::kScenarioFile), ec))) {
        auto parsed = sim::air::loadScenario(machine.dir());
        if (!parsed.scenario) {
            // Prefixed with the file name, since the caller gets this sentence and nothing else to
            // tell which file failed.
            error = std::string(sim::air::kScenarioFile) + ": " + parsed.error;
            return std::nullopt;
        }
        c.scenario = std::move(*parsed.scenario);
    } else {
        c.scenario = sim::air::defaultScenario();
    }
    c.driver = editionDriver(edition);
    // Applies even where editionDriver returned none, which is how a named module gets to run on
    // 95 or NT 4. Only the module changes; the service name still comes from the edition's layout.
    if (choices.driverModule)
        c.driver = DriverChoice{*choices.driverModule, nullptr,
                                std::string(layoutOf(edition).driverService)};
    const auto installed = readInstalledAdapters(edition);
    for (size_t i = 0; i < installed.size(); ++i) {
        const InstalledAdapter& a = installed[i];
        HostAdapter h;
        h.number = edition == Edition::NT4 ? adapterNumber(a, int(i)) : int(i) + 1;
        h.name = a.name;
        h.driverKey = a.driverKey;
        h.netCfgInstanceId = a.netCfgInstanceId;
        // Device options follow the adapter's number, which starts at 1, and not its index in the
        // list.
        h.device = deviceOptions(h.number);
        c.adapters.push_back(std::move(h));
    }
    return c;
}

}  // namespace machine
