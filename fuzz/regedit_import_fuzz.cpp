// Arbitrary text into the REGEDIT4 importer, then the export of what it made:
// neither may crash, and an import either applies whole or not at all.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/win32/machine_env.h"
#include "platform/win32/regedit.h"

namespace {
void useScratchMachine() {
    static bool done = false;
    if (done) return;
    done = true;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tarnet-regedit-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    win32::MachineEnv::use(dir, win32::MachineSettings{});
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(win32::MachineEnv::current().dir(), ec);
    });
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    useScratchMachine();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string before, after;
    win32::regeditExport("", before);
    const win32::RegeditResult r = win32::regeditImport(text);
    win32::regeditExport("", after);
    if (!r.ok() && before != after) std::abort();  // a failed import changed the registry
    return 0;
}
