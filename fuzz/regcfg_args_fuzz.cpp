// Arbitrary argument vectors into the console utility, on machines made by
// the installer: with the driver running on Windows XP and 98, without it,
// and without an adapter. The first byte picks the machine (low bits) and
// the build (top bit); the rest, split at zero bytes, is the command line.
// Nothing may crash, every run ends with one of the utility's exit codes,
// prints only what its command prints, and leaves the driver free. Each
// input starts from the machine as it was made.
//
// Speed: below 1,000 inputs a second (some 400 under the sanitizers on a
// loaded host): each input puts the machine's registry back (one copy of its
// database) and runs the utility, whose every registry call is a
// transaction of its own on that database.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/registry_snapshot.h"
#include "regcfg/exit_codes.h"
#include "regcfg/tests/console_machine.h"
#include "regcfg/texts.h"

namespace {

using namespace regcfgtest;

// A machine with what it held when it was made: its registry and the
// records of its driver, put back before each input, as commands such as
// "W" change them.
struct Machine {
    std::unique_ptr<ConsoleMachine> console;
    std::optional<RegistrySnapshot> registry;
    std::map<uint16_t, std::vector<uint16_t>> records;

    void reset() {
        console->activate();
        registry->restore();
        if (accesstest::TestDriver* driver = console->driver()) {
            driver->records = records;
            driver->received.clear();
        }
    }
};

struct Fixture {
    ScratchMachine temp;
    sched::Scheduler cpu;
    std::vector<Machine> machines;

    Fixture() {
        const MachineSetup setups[] = {
            {},
            {.edition = win32::Edition::Win98},
            {.driverRunning = false},
            {.adapters = 0},
        };
        int n = 0;
        for (const MachineSetup& setup : setups) {
            Machine& m = machines.emplace_back();
            m.console =
                std::make_unique<ConsoleMachine>(temp.root() / ("m" + std::to_string(n++)), setup);
            m.registry.emplace();
            if (accesstest::TestDriver* driver = m.console->driver()) m.records = driver->records;
        }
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
    Machine& picked = f.machines[data[0] % f.machines.size()];
    picked.reset();
    ConsoleMachine& machine = *picked.console;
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
    if (accesstest::TestDriver* driver = machine.driver()) expect(!driver->connected());
    return 0;
}
