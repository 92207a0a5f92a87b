#include "machine/create_machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>

#include "machine/edition_layout.h"
#include "machine/installation.h"
#include "machine/network_installation.h"
#include "machine/registry_io.h"
#include "platform/net/interfaces.h"
#include "platform/win32/error_text.h"
#include "platform/win32/registry_testing.h"
#include "platform/win32/services.h"
#include "sim/air/scenario.h"

namespace machine {

namespace fs = std::filesystem;

namespace {

CreateResult failed(std::string why) {
    return CreateResult{false, std::move(why)};
}

std::string quoted(const fs::path& p) {
    return "\"" + p.string() + "\"";
}

// The directory itself, not a link to it, without a trailing separator.
std::optional<fs::path> resolve(const fs::path& dir) {
    std::error_code ec;
    fs::path p = fs::absolute(dir, ec);
    if (ec) return std::nullopt;
    if (fs::is_symlink(p, ec)) {
        p = fs::canonical(p, ec);
        if (ec) return std::nullopt;
    }
    p = p.lexically_normal();
    if (p.filename().empty()) p = p.parent_path();
    return p;
}

// Undoes a creation that broke off: the new directory goes (its contents
// only, when it was there before), the machine it replaced comes back.
void undo(const fs::path& dir, bool dirExisted, const fs::path& aside) {
    win32::regtest::closeRegistry();
    std::error_code ec;
    if (dirExisted) {
        for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
    } else {
        fs::remove_all(dir, ec);
    }
    if (!aside.empty()) fs::rename(aside, dir, ec);
}

std::string registryFailure(const RegFailure& f) {
    return "cannot write the registry at HKEY_LOCAL_MACHINE\\" + f.key + ", value \"" + f.name +
           "\": " + win32::errorText(f.code);
}

}  // namespace

bool isMachineDir(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / win32::kSettingsFile, ec) ||
           fs::is_regular_file(dir / "registry.db", ec);
}

CreateResult createMachine(const fs::path& requested, const CreateOptions& o) {
    if (o.adapters < 0 || o.adapters > kMaxAdapters)
        return failed("the number of adapters must be 0 to " + std::to_string(kMaxAdapters));
    if (o.wired < 0 || o.wired > kMaxWired)
        return failed("the number of wired adapters must be 0 to " + std::to_string(kMaxWired));
    if (o.cpus < 1 || o.cpus > kMaxCpus)
        return failed("the number of processors must be 1 to " + std::to_string(kMaxCpus));
    if (requested.empty()) return failed("no machine directory given");
    const auto resolved = resolve(requested);
    if (!resolved) return failed("cannot resolve the machine directory " + quoted(requested));
    const fs::path dir = *resolved;

    std::error_code ec;
    bool dirExisted = false;
    fs::path aside;
    if (fs::exists(dir, ec)) {
        if (!fs::is_directory(dir, ec))
            return failed(quoted(dir) + " exists and is not a directory");
        dirExisted = true;
        if (!fs::is_empty(dir, ec)) {
            if (!o.force) return failed(quoted(dir) + " already exists (--force replaces it)");
            if (!isMachineDir(dir))
                return failed(quoted(dir) + " is not a machine directory; it is left alone");
            if (o.demo && !fs::exists(dir / kDemoMarker, ec))
                return failed(quoted(dir) +
                              " holds a machine that the demo did not make; it is left alone");
            aside = dir.parent_path() /
                    (dir.filename().string() + ".replaced-" + std::to_string(::getpid()));
            fs::remove_all(aside, ec);
            win32::regtest::closeRegistry();
            fs::rename(dir, aside, ec);
            if (ec) return failed("cannot move the old machine aside: " + ec.message());
            dirExisted = false;
        }
    }
    // A directory the user gave, empty, becomes the machine: its owner's alone.
    ec.clear();
    if (!win32::createMachineDir(dir) || (dirExisted && ::chmod(dir.c_str(), 0700) != 0))
        ec = std::error_code(errno, std::generic_category());
    if (ec) {
        undo(dir, dirExisted, aside);
        return failed("cannot create " + quoted(dir) + ": " + ec.message());
    }

    // The installation runs as an administrator whoever later uses the machine.
    win32::MachineSettings settings;
    settings.edition = o.edition;
    settings.cpus = o.cpus;
    settings.admin = true;
    settings.subnet = net::pickSubnet(dir.string());
    settings.wired = o.wired;
    settings.winsock2 = o.winsock2;
    settings.without = o.without;
    win32::MachineEnv::use(dir);
    win32::MachineEnv::current().setSettings(settings, false);

    if (const auto failure = writeEntries(installationEntries(o.edition, o.adapters))) {
        undo(dir, dirExisted, aside);
        return failed(registryFailure(*failure));
    }
    if (const auto e = win32::services::installServices()) {
        undo(dir, dirExisted, aside);
        return failed("cannot write the machine's services: " + win32::errorText(e));
    }
    win32::services::startAutomaticServices();
    if (const auto e = writeNetworkInstallation(o.edition, o.adapters, o.wired)) {
        undo(dir, dirExisted, aside);
        return failed("cannot write the machine's network: " + win32::errorText(e));
    }
    if (!sim::air::writeDefaultScenario(dir)) {
        undo(dir, dirExisted, aside);
        return failed("cannot write the radio scenario in " + quoted(dir));
    }
    if (o.demo) {
        std::ofstream marker(dir / kDemoMarker);
        marker << "made by tarnet-machine demo\n";
    }
    settings.admin = o.admin;
    if (!win32::saveSettings(dir, settings)) {
        undo(dir, dirExisted, aside);
        return failed("cannot write the machine settings in " + quoted(dir));
    }
    win32::MachineEnv::use(dir);
    if (!aside.empty()) fs::remove_all(aside, ec);
    return CreateResult{true, {}};
}

}  // namespace machine
