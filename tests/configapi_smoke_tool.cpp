// configapi-smoke [channel]: a program of the machine, as the system's tools
// are, that loads the configuration API library by its path and runs one
// session with the machine's driver: connect, read the channel, set it,
// read it back, disconnect. Prints one line a call, "<export> <result>"
// with the value read after a getter's; exit 0 when every call succeeded,
// 1 when one failed, 2 when the library cannot be loaded or lacks an export.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/folders.h"
#include "platform/win32/last_error.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/modules.h"

namespace {

using Plain = uint32_t();
using ValueGet = uint32_t(uint32_t*);
using ValueSet = uint32_t(uint32_t);

template <class F>
F* exportOf(win32::HMODULE module, const char* name) {
    auto* p = reinterpret_cast<F*>(reinterpret_cast<void*>(win32::GetProcAddress(module, name)));
    if (!p) {
        std::printf("no export %s\n", name);
        std::exit(2);
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    const uint32_t channel = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 0)) : 7;
    const std::string path =
        win32::systemFolder(win32::MachineEnv::current().settings().edition) + "\\QAKIV51.DLL";
    const win32::HMODULE module = win32::LoadLibrary(path.c_str());
    if (!module) {
        std::printf("cannot load %s: %u\n", path.c_str(), unsigned(win32::GetLastError()));
        return 2;
    }
    auto* get = exportOf<ValueGet>(module, "QLChannelGet");
    uint32_t failed = 0;
    const auto report = [&](const char* name, uint32_t result) {
        std::printf("%s %u\n", name, unsigned(result));
        failed |= result;
    };
    const auto read = [&] {
        uint32_t value = 0;
        const uint32_t result = get(&value);
        std::printf("QLChannelGet %u %u\n", unsigned(result), unsigned(value));
        failed |= result;
    };
    report("QLConnect", exportOf<Plain>(module, "QLConnect")());
    read();
    report("QLChannelSet", exportOf<ValueSet>(module, "QLChannelSet")(channel));
    read();
    report("QLDisconnect", exportOf<Plain>(module, "QLDisconnect")());
    win32::FreeLibrary(module);
    return failed == 0 ? 0 : 1;
}
