/*
 * Gives a test its own machine directory below a fresh temporary folder and makes it the process's
 * current machine. The constructor saves the working directory and, if asked for, TARNET_BIN_DIR;
 * the destructor puts both back and removes the folder.
 */
#include "platform/tests/temp_machine.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/tests/temp_folder.h"

namespace win32::testing {

namespace fs = std::filesystem;

TempMachine::TempMachine(Options options) : savedCwd_(fs::current_path()) {
    // Symbolic links in the temporary path are resolved, so root() matches paths the system
    // reports.
    root_ = fs::canonical(makeTempFolder("tarnet-win32"));
    MachineSettings settings;
    settings.edition = options.edition;
    MachineEnv::use(dir(), settings);
    ownBin_ = options.ownBinDir;
    if (ownBin_) {
        if (const char* b = std::getenv("TARNET_BIN_DIR")) savedBin_ = b;
        fs::create_directories(bin());
        ::setenv("TARNET_BIN_DIR", bin().c_str(), 1);
    }
}

TempMachine::~TempMachine() {
    std::error_code ec;
    // The working directory may lie below root_, so it is left before the removal. The error code
    // keeps the destructor from throwing.
    fs::current_path(savedCwd_, ec);
    if (ownBin_) {
        // An empty savedBin_ means the variable was not set before, which differs from set but
        // empty.
        if (savedBin_)
            ::setenv("TARNET_BIN_DIR", savedBin_->c_str(), 1);
        else
            ::unsetenv("TARNET_BIN_DIR");
    }
    fs::remove_all(root_, ec);
}

void TempMachine::setEdition(Edition edition) {
    MachineSettings s = MachineEnv::current().settings();
    s.edition = edition;
    MachineEnv::current().setSettings(s);
}

void TempMachine::write(const fs::path& relative, std::string_view content) const {
    const fs::path p = root_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
}

std::string TempMachine::read(const fs::path& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace win32::testing
