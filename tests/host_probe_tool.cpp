// host-probe: a tool process of the machine, as the system's tools are, that
// sends private requests to the host's test driver through the Win32
// stand-in and prints what came back, one line a request:
//
//   host-probe [--define NAME TARGET] DEVICE FUNCTION:LENGTH...
//   <ok 0|1> <error> <bytes returned> <fingerprint of the 8204 bytes, hex>
//
// Exit 0 when the device opened, 1 (with "open failed <error>") when not,
// 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/tests/host_probe.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    size_t at = 0;
    if (args.size() >= 3 && args[0] == "--define") {
        if (!win32::DefineDosDevice(win32::DDD_RAW_TARGET_PATH, args[1].c_str(), args[2].c_str())) {
            std::printf("define failed %u\n", unsigned(win32::GetLastError()));
            return 1;
        }
        at = 3;
    }
    if (at >= args.size()) {
        std::fprintf(stderr,
                     "usage: host-probe [--define NAME TARGET] DEVICE FUNCTION:LENGTH...\n");
        return 2;
    }
    const win32::HANDLE device = hosttest::openDevice(args[at]);
    if (device == win32::INVALID_HANDLE_VALUE) {
        std::printf("open failed %u\n", unsigned(win32::GetLastError()));
        return 1;
    }
    for (size_t i = at + 1; i < args.size(); ++i) {
        const auto colon = args[i].find(':');
        if (colon == std::string::npos) return 2;
        const auto function = uint16_t(std::strtoul(args[i].c_str(), nullptr, 0));
        const auto length = uint16_t(std::strtoul(args[i].c_str() + colon + 1, nullptr, 0));
        const hosttest::ProbeResult r = hosttest::sendProbe(device, function, length);
        std::printf("%d %u %u %016llx\n", r.ok ? 1 : 0, unsigned(r.error), unsigned(r.returned),
                    static_cast<unsigned long long>(hosttest::fingerprint(r.buffer)));
    }
    win32::CloseHandle(device);
    return 0;
}
