// Arbitrary argument vectors into ipconfig, qlipcfg and qlipcfg2 on a
// machine with a wireless and a wired interface. The first byte picks the
// program (low two bits), the edition (next three) and whether the wireless
// medium is connected (top bit); the rest, split at zero bytes, is the
// argument vector. Nothing may crash and every run exits 0 or 1.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "machine/programs/renewal.h"
#include "platform/net/iphlpapi.h"
#include "platform/sched/scheduler.h"
#include "platform/win32/registry_path.h"

namespace {

struct Fixture {
    ScratchMachine temp;
    sched::Scheduler cpu;
    bool connected = true;

    Fixture() {
        const char* key = "System\\CurrentControlSet\\Control\\Class\\Net\\0000";
        win32::reg::writeString(win32::HKEY_LOCAL_MACHINE, key, "DriverDesc", "wireless");
        win32::reg::writeString(win32::HKEY_LOCAL_MACHINE, key, "NetCfgInstanceId", "{A}");
        net::writeInterfaceTable({{true, key, "", "", {0, 0x60, 0x1D, 0, 0, 1}},
                                  {false, "", "{B}", "wired", {2, 0, 0, 0, 0, 1}}},
                                 1);
        net::setLinkProbe([this](const net::Interface& i) {
            return net::LinkState{true, connected || !i.wireless};
        });
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

constexpr win32::Edition kEditions[] = {win32::Edition::Win95,   win32::Edition::Win98,
                                        win32::Edition::WinME,   win32::Edition::NT4,
                                        win32::Edition::Win2000, win32::Edition::WinXP};
constexpr machine::RenewalProgram kPrograms[] = {machine::RenewalProgram::Ipconfig,
                                                 machine::RenewalProgram::Qlipcfg,
                                                 machine::RenewalProgram::Qlipcfg2};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Fixture& f = fixture();
    const auto program = kPrograms[(data[0] & 3) % 3];
    const auto edition = kEditions[((data[0] >> 2) & 7) % 6];
    f.connected = (data[0] & 0x80) != 0;
    std::vector<std::string> args(1);
    for (size_t i = 1; i < size && args.size() <= 8; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    if (size == 1) args.clear();
    int code = -1;
    std::ostringstream out;
    f.cpu.runTask([&] { code = machine::runRenewalProgram(program, edition, args, out); });
    if (code != 0 && code != 1) std::abort();
    return 0;
}
