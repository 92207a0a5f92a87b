// Arbitrary argument vectors into the console utility, on machines made by
// the installer: with the driver running on Windows XP and 98, without it,
// and without an adapter. The first byte picks the machine (low bits) and
// the build (top bit); the rest, split at zero bytes, is the command line.
// Nothing may crash, every run ends with one of the utility's exit codes,
// prints only what its command prints, and leaves the driver free.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/tests/temp_machine.h"
#include "regcfg/exit_codes.h"
#include "regcfg/tests/console_machine.h"
#include "regcfg/texts.h"

namespace {

using namespace regcfgtest;

void expect(bool ok) {
    if (!ok) std::abort();
}

struct Fixture {
    win32::testing::TempMachine temp;
    sched::Scheduler cpu;
    std::vector<std::unique_ptr<ConsoleMachine>> machines;

    Fixture() {
        const MachineSetup setups[] = {
            {},
            {.edition = win32::Edition::Win98},
            {.driverRunning = false},
            {.adapters = 0},
        };
        int n = 0;
        for (const MachineSetup& setup : setups)
            machines.push_back(
                std::make_unique<ConsoleMachine>(temp.root() / ("m" + std::to_string(n++)), setup));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

const std::set<regcfg::ExitCode> kExitCodes{0, 1, 2, 3, 4, 5, 6, 100, 101, 200, 201, 300, 301};

bool isMacText(const std::string& s) {
    if (s == regcfg::kNoMacAddress) return true;
    if (s.size() != 12) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Fixture& f = fixture();
    ConsoleMachine& machine = *f.machines[data[0] % f.machines.size()];
    machine.activate();
    const regcfg::Variant& variant = data[0] & 0x80 ? regcfg::QCKIV51B : regcfg::QCKIV52;

    std::vector<std::string> args(1);
    for (size_t i = 1; i < size && args.size() <= 12; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    if (size == 1) args.clear();

    const ConsoleRun run = runConsole(f.cpu, variant, args);
    expect(kExitCodes.count(run.code) == 1);
    const std::string command = args.empty() ? "" : args[0];
    if (command == "M") {
        expect(isMacText(run.out));
    } else if (command != "H" && command != "V") {
        expect(run.out.empty());
    }
    if (accesstest::TestDriver* driver = machine.driver()) {
        expect(!driver->connected());
        driver->received.clear();
    }
    return 0;
}
