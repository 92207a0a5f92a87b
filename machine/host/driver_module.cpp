/*
 * Turns a folder and a bare file name into an open shared object with its entry point resolved, or
 * into a null module with a sentence saying which step failed.
 */
#include "machine/host/driver_module.h"

#include <dlfcn.h>

#include "platform/win32/ansi_case.h"

namespace machine {

namespace fs = std::filesystem;

DriverModule::~DriverModule() {
    // Unmaps the driver's code, so no pointer from entry() may be called after this.
    if (handle_) ::dlclose(handle_);
}

DriverModule::Loaded DriverModule::load(const fs::path& folder, const std::string& fileName) {
    if (fileName.empty() || fileName.find_first_of("/\\") != std::string::npos || fileName == "." ||
        fileName == "..")
        return {nullptr, "\"" + fileName + "\" is not a module file name"};
    std::error_code ec;
    fs::path found;
    // With ec, a folder that cannot be opened gives an end iterator: the loop is skipped and the
    // result is the "is not in" sentence.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!win32::equalsIgnoreCaseAnsi(entry.path().filename().string(), fileName)) continue;
        if (!entry.is_regular_file(ec)) continue;
        found = entry.path();
        break;
    }
    if (found.empty()) return {nullptr, fileName + " is not in " + folder.string()};
    void* handle = ::dlopen(found.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        return {nullptr, "cannot load " + found.string() + ": " + (why ? why : "unknown error")};
    }
    auto entry = reinterpret_cast<kern::PDRIVER_INITIALIZE>(::dlsym(handle, kDriverEntryName));
    if (!entry) {
        ::dlclose(handle);
        return {nullptr, found.filename().string() + " has no " + kDriverEntryName};
    }
    return {std::unique_ptr<DriverModule>(new DriverModule(handle, entry, found)), {}};
}

}  // namespace machine
