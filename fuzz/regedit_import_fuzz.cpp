// Arbitrary text into the REGEDIT4 importer, then the export of what it made:
// neither may crash, and an import either applies whole or not at all.
//
// Each input starts from the same empty registry (it was not reset before,
// so every input made the next one slower); a failed import must leave it
// as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/fuzz_machine.h"
#include "fuzz/registry_snapshot.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/regedit.h"

namespace {

// The empty registry of a scratch machine, in memory when it can be.
const RegistrySnapshot& emptyRegistry() {
    static const RegistrySnapshot empty = [] {
        keepScratchInMemory();
        const auto dir = std::filesystem::temp_directory_path() /
                         ("tarnet-regedit-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        win32::MachineEnv::use(dir, win32::MachineSettings{});
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(win32::MachineEnv::current().dir(), ec);
        });
        return RegistrySnapshot();
    }();
    return empty;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const RegistrySnapshot& empty = emptyRegistry();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const win32::RegeditResult r = win32::regeditImport(text);
    if (!r.ok()) {
        if (!empty.unchanged()) std::abort();  // a failed import changed the registry
        return 0;
    }
    std::string after;
    win32::regeditExport("", after);
    empty.restore();
    return 0;
}
